#pragma once
// Fills its UI image on the beat: to beatValue on a beat, settling towards resetVaule.
#include "engine/ui/Graphic.h"
#include "system/audio/AudioSyncer.h"

namespace kinora {

class AudioSyncFill : public kn::ComponentBase<AudioSyncFill, AudioSyncer> {
public:
    std::string TypeName() const override { return "AudioSyncFill"; }

    float beatValue = 0.0f;
    float resetVaule = 0.0f;
    kn::Ref<kn::UiImage> filledImage;

    void OnBeat() override;
    void OnUpdate() override;
    kn::Routine MoveToScale(float target);

protected:
    void Start() override;
};

}  // namespace kinora
