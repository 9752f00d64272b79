#pragma once
// Lets a layer inside a transition animation show the incoming picture: every time its object
// becomes active, `maskImage` shows the picture now in image slot 1. Transitions switch their
// layers on at their start, after the changing loop has put the next picture in slot 1.
// The layer shows it as slot 1 does, through slot 1's material (the colour filter), kept in
// step every frame while the layer shows, so a filter chosen meanwhile shows on it too.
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
    void LateUpdate() override;
};

}  // namespace kinora
