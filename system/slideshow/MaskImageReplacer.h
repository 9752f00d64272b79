#pragma once
// Lets a layer inside a transition animation show the incoming picture: every time its object
// becomes active, `maskImage` shows the picture now in image slot 1. Transitions switch their
// layers on at their start, after the changing loop has put the next picture in slot 1.
// Main thread.
#include "engine/scene/Component.h"
#include "engine/ui/Graphic.h"

namespace kinora {

class MaskImageReplacer : public kn::ComponentBase<MaskImageReplacer> {
public:
    std::string TypeName() const override { return "MaskImageReplacer"; }

    kn::Ref<kn::UiImage> maskImage;  // a UI image placed inside the transition's mask layer

    void ChangeMaskImage();

protected:
    void OnEnable() override { ChangeMaskImage(); }
};

}  // namespace kinora
