#pragma once
// A frame-time display: the smoothed frame time (each frame a tenth of the way towards the last
// frame's unscaled length), shown in `label` as "16.7 ms (60 fps)" across the top of the
// screen, screen height × 2 / 100 tall at the same font size, white. Without a label only the
// smoothing runs.
#include <string>

#include "engine/scene/Component.h"
#include "engine/ui/UiText.h"

namespace kinora {

class FPS : public kn::ComponentBase<FPS> {
public:
    std::string TypeName() const override { return "FPS"; }

    float deltaTime = 0.0f;  // seconds, smoothed
    kn::Ref<kn::UiText> label;

    // "{0:0.0} ms ({1:0.} fps)": milliseconds with one decimal, frames a second whole, both
    // rounded half away from zero. A frame time of 0 reads "0.0 ms (0 fps)".
    static std::string Format(float deltaTime);

protected:
    void Update() override;
    void LateUpdate() override;
    void OnCloned(const kn::CloneMap& map) override { label = map.Remap(label); }
};

}  // namespace kinora
