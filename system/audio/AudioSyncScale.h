#pragma once
// Scales its object on the beat: to beatScale on a beat, settling towards restScale. The
// layout is flat, so only x and y take effect.
#include "system/audio/AudioMath.h"
#include "system/audio/AudioSyncer.h"

namespace kinora {

class AudioSyncScale : public kn::ComponentBase<AudioSyncScale, AudioSyncer> {
public:
    std::string TypeName() const override { return "AudioSyncScale"; }

    AudioVec3 beatScale;
    AudioVec3 restScale;

    void OnBeat() override;
    void OnUpdate() override;
    kn::Routine MoveToScale(AudioVec3 target);
};

}  // namespace kinora
