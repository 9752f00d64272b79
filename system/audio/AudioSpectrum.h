#pragma once
// Publishes the strength of the lowest frequency band of everything audible, once per frame,
// for the beat syncers: spectrumValue = 100 × bin 0 of a 128-bin Hamming-window spectrum
// (bin 0 covers about 0 … 187 Hz at 48 kHz). One active AudioSpectrum in a scene serves all.
#include <vector>

#include "engine/scene/Component.h"

namespace kinora {

class AudioSpectrum : public kn::ComponentBase<AudioSpectrum> {
public:
    std::string TypeName() const override { return "AudioSpectrum"; }

    // The latest spectrum value, shared by all beat syncers.
    static inline float spectrumValue = 0.0f;

    std::vector<float> m_audioSpectrum;  // 128 bins, made before the first frame

protected:
    void Start() override;
    void Update() override;
};

}  // namespace kinora
