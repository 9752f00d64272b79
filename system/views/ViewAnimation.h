#pragma once
// The base of the view stack: shown, it pushes itself and shows the editing screen. The back
// key knows it by its object's name, "ViewAnimation", and never pops it.
#include "engine/ui/Canvas.h"
#include "system/views/UIView.h"

namespace kinora {

class ViewAnimation : public kn::ComponentBase<ViewAnimation, UIView> {
public:
    std::string TypeName() const override { return "ViewAnimation"; }
    static inline kn::Ref<ViewAnimation> instance;
    kn::Ref<kn::Canvas> canvasRefrence;  // the layer drags of effect objects are measured in

    void Show() override;

protected:
    void Init() override { instance = this; }
    void OnCloned(const kn::CloneMap& map) override;
};

}  // namespace kinora
