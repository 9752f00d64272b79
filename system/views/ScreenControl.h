#pragma once
// A control of the screens that only opens a view or closes an object: the recording-cancel
// dialog's "no" (the recording goes on), the menu's entry that asks to reload the theme.
// Bound to buttons by its handler names "ShowView" (the view's Show) and "HideObject".
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"
#include "system/views/UIView.h"

namespace kinora {

class ScreenControl : public kn::ComponentBase<ScreenControl> {
public:
    std::string TypeName() const override { return "ScreenControl"; }

    kn::Ref<UIView> view;          // shown by "ShowView"
    kn::Ref<kn::GameObject> object;  // hidden by "HideObject"

    void ShowView() {
        if (UIView* v = view.get()) v->Show();
    }
    void HideObject() {
        if (kn::GameObject* o = object.get()) o->SetActive(false);
    }

protected:
    void Awake() override {
        RegisterControlHandler("ShowView", [this] { ShowView(); });
        RegisterControlHandler("HideObject", [this] { HideObject(); });
    }
    void OnCloned(const kn::CloneMap& map) override {
        view = map.Remap(view);
        object = map.Remap(object);
    }
};

}  // namespace kinora
