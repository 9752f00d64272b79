#pragma once
// A tappable control. A tap (a press and release over the button, see PointerInput) runs the
// named control handlers it is bound to, in binding order: `OnButtonClick` of an effect button,
// `OnSaveButton` of a screen controller. A button without bindings runs the "OnButtonClick"
// handler of its own object (the first component that has one), so a button template needs no
// wiring. The host script's press of the button's own control handler "OnClick" is the same
// tap without a pointer.
//
// Nothing happens while the button is not interactable: its own flag off, or a CanvasGroup
// above it with `interactable` off (one with `ignoreParentGroups` ends the walk upwards).
#include <string>
#include <vector>

#include "engine/scene/Component.h"
#include "engine/ui/PointerInput.h"

namespace kn {

class Button : public ComponentBase<Button>, public IPointerClickHandler {
public:
    struct Binding {
        Ref<Component> target;  // a copied button points at the copies of its own tree's parts
        std::string handler;    // a control handler of `target` (RegisterControlHandler)
    };

    Button();
    Button(const Button& other);
    std::string TypeName() const override { return "Button"; }

    static constexpr const char* kDefaultHandler = "OnButtonClick";

    bool interactable = true;
    std::vector<Binding> onClick;

    void AddHandler(Component* target, std::string handler);
    bool IsInteractable() const;
    // Runs every bound handler: a tap. A target that is gone, or has no handler of the bound
    // name, is logged and skipped. Does nothing while not interactable.
    void Click();

    void OnPointerClick(PointerEventData& event) override;

protected:
    void OnCloned(const CloneMap& map) override;

private:
    void RegisterTap();
};

}  // namespace kn
