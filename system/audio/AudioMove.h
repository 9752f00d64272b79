#pragma once
// Moves its layout rectangle up or down on the beat: to height beatY on a beat, settling
// towards resetY between beats (x stays where it started).
#include "engine/ui/RectTransform.h"
#include "system/audio/AudioSyncer.h"

namespace kinora {

class AudioMove : public kn::ComponentBase<AudioMove, AudioSyncer> {
public:
    std::string TypeName() const override { return "AudioMove"; }

    kn::Ref<kn::RectTransform> rect;
    float resetY = 0.0f;
    float beatY = 0.0f;
    float x = 0.0f;  // anchored position captured before the first frame
    float y = 0.0f;

    void OnBeat() override;
    void OnUpdate() override;
    kn::Routine MoveToScale(float target);

protected:
    void Start() override;
};

}  // namespace kinora
