#pragma once
// The loudness measure shared by the audio-driven visuals (AudioColor, AudioRoate,
// AudioScaleEffect, FilledScaleEffect, FrameImageEffect, SoundPS). There is no central
// analyser: each component keeps its own buffer and settings and measures for itself, once
// per frame, from the background music player of SoundManager.
//
// Level of a channel: √(Σ(sample² × audioBeatSensitivty) / qSamples) over the player's most
// recent qSamples output samples; 0 when the player is missing or gone. Normalise maps a value
// onto 0 … 1 between MinRMS and MaxRMS (0 when they are equal).
#include <vector>

#include "engine/media/audio/AudioPlayer.h"
#include "engine/scene/Component.h"
#include "system/host/AudioConfigData.h"

namespace kinora {

enum class ChannelType { left = 0, right = 1, both = 2 };

class AudioLevelMeter : public kn::Component {
public:
    // The editing screen's settings record, which most meters read. The editing screen sets
    // it when it is created; until then those meters use the defaults of AudioConfigData.
    static inline AudioConfigData* editingScreenAudioConfig = nullptr;

    kn::Ref<kn::AudioPlayer> audioSource;
    float MinRMS = 0.1f;
    float MaxRMS = 0.25f;
    float CurrentRMS = 0.0f;
    bool DebugRMS = true;
    int qSamples = 4096;
    std::vector<float> samples;
    AudioConfigData* audioConfigData = nullptr;

    // Level of one output channel (0 left, 1 right).
    float GetRMSPerChannel(int channel);
    // The level this component uses: channel 0 unless a meter says otherwise.
    virtual float GetRMS() { return GetRMSPerChannel(0); }
    // (x − MinRMS) / (MaxRMS − MinRMS), clamped to 0 … 1.
    float Normalise(float x) const;

protected:
    // Where this meter's settings record comes from; the editing screen's by default.
    virtual AudioConfigData* FindConfig() const { return editingScreenAudioConfig; }
    // The meter's own set-up before its first frame, after the buffer, the player and the
    // settings were looked up.
    virtual void StartMeter() {}
    // True when the player exists; then CurrentRMS = level if DebugRMS.
    bool Report(float level);

private:
    void Start() final;
};

}  // namespace kinora
