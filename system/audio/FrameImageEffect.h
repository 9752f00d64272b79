#pragma once
// Makes the current colour filter breathe with the music: while enabled, the one parameter of
// the six music-driven filters follows the normalised level, from 0 to the filter's maximum,
// on the materials of both filtered images. Single instance; the filter manager assigns the
// filter materials to `image` and `themeAnimImage`, and this reads its current filter (none
// while there is no filter manager).
#include <map>
#include <string>

#include "engine/ui/Graphic.h"
#include "system/audio/AudioLevelMeter.h"
#include "system/effects/FilterEffect.h"

namespace kinora {

class FrameImageEffect : public kn::ComponentBase<FrameImageEffect, AudioLevelMeter> {
public:
    std::string TypeName() const override { return "FrameImageEffect"; }

    static inline kn::Ref<FrameImageEffect> instance;

    kn::Ref<kn::UiImage> image;
    kn::Ref<kn::UiImage> themeAnimImage;
    bool isEnable = false;
    std::map<FilterEffect, std::string> filterEffectDictionary;   // filter → parameter name
    std::map<FilterEffect, float> filterEffectOffsetDictionary;  // filter → maximum value
    float CurrentSpeed = 0.0f;

protected:
    void Awake() override;
    void Update() override;
};

}  // namespace kinora
