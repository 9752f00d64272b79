#pragma once
// Tints its UI image with the music: each frame a colour is drawn from a palette sampled
// from `gradient1`, and the image shows the blend from its starting colour towards it by the
// normalised level. Loud passages flicker between palette colours; silence shows the start.
#include <array>

#include "engine/render/Color.h"
#include "engine/ui/Graphic.h"
#include "system/audio/AudioLevelMeter.h"
#include "system/audio/Gradient.h"

namespace kinora {

class AudioColor : public kn::ComponentBase<AudioColor, AudioLevelMeter> {
public:
    static constexpr int COLORS_NUMBER = 8;

    std::string TypeName() const override { return "AudioColor"; }

    kn::Color lerpedColor = kn::Color::White();
    Gradient gradient1;
    std::array<kn::Color, COLORS_NUMBER> color1{};  // gradient1 at k × 0.125
    kn::Ref<kn::UiImage> image;
    kn::Color randomColor;
    kn::Color initColor;

protected:
    void StartMeter() override;
    void Update() override;
};

}  // namespace kinora
