#pragma once
// Fills its filled UI image with the music: fill amount 0.1 in silence up to 1 at full level
// (the level, of the channel or channels chosen, is multiplied by initFill first).
#include "engine/ui/Graphic.h"
#include "system/audio/AudioLevelMeter.h"

namespace kinora {

class FilledScaleEffect : public kn::ComponentBase<FilledScaleEffect, AudioLevelMeter> {
public:
    std::string TypeName() const override { return "FilledScaleEffect"; }

    kn::Ref<kn::UiImage> image;
    float initFill = 0.0f;  // the image's fill amount before the first frame
    kinora::ChannelType ChannelType = kinora::ChannelType::left;

    // left → channel 0, right → channel 1, both → channel 1 plus channel 0 (a sum).
    float GetRMS() override;

protected:
    void StartMeter() override;
    void Update() override;
};

}  // namespace kinora
