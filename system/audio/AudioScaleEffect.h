#pragma once
// Scales its object with the music: local scale = startScale + Axis × drivenValue, where
// drivenValue runs from 0 in silence to initFill at full level (the level is multiplied by
// initFill before it is normalised). The layout is flat, so only x and y take effect.
#include "system/audio/AudioLevelMeter.h"
#include "system/audio/AudioMath.h"

namespace kinora {

class AudioScaleEffect : public kn::ComponentBase<AudioScaleEffect, AudioLevelMeter> {
public:
    std::string TypeName() const override { return "AudioScaleEffect"; }

    AudioVec3 startScale{1.0f, 1.0f, 1.0f};
    AudioVec3 Axis{1.0f, 1.0f, 1.0f};
    float drivenValue = 0.0f;
    float initFill = 0.0f;  // authored gain

protected:
    void StartMeter() override;
    void Update() override;
};

}  // namespace kinora
