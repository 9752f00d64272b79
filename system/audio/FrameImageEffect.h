#pragma once
// Makes the current colour filter breathe with the music: while enabled, the one parameter of
// the six music-driven filters follows the normalised level, from 0 to the filter's maximum,
// on the materials of both filtered images. Single instance; the filter manager assigns the
// filter materials to `image` and `themeAnimImage`.
#include <functional>
#include <map>
#include <string>

#include "engine/ui/Graphic.h"
#include "system/audio/AudioLevelMeter.h"

namespace kinora {

class FrameImageEffect : public kn::ComponentBase<FrameImageEffect, AudioLevelMeter> {
public:
    std::string TypeName() const override { return "FrameImageEffect"; }

    static inline kn::Ref<FrameImageEffect> instance;

    // The filter manager's current filter as its value name (what FilterManager's
    // GetCurrentEffect answers: "none" until a filter is applied). The filter manager installs
    // it when it is created; until then every frame counts as "none".
    static inline std::function<std::string()> currentFilterName;

    kn::Ref<kn::UiImage> image;
    kn::Ref<kn::UiImage> themeAnimImage;
    bool isEnable = false;
    // Keyed by the filters' value names, the names the filter enumeration prints.
    std::map<std::string, std::string> filterEffectDictionary;   // filter → parameter name
    std::map<std::string, float> filterEffectOffsetDictionary;  // filter → maximum value
    float CurrentSpeed = 0.0f;

protected:
    void Awake() override;
    void Update() override;
};

}  // namespace kinora
