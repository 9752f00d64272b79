#pragma once
// Base of the effect buttons. The button's scene object is named by its effect key in lower
// case, and that name is what the button applies through the manager of its kind. A user tap
// arrives as the control handler "OnButtonClick" (bound to the object's kn::Button, or pressed
// by a host script); a panel look-up by key calls ApplyEffect and then ShowBorder instead.
//
// The hook that runs whenever the button becomes active is the component's OnEnable.
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"

namespace kinora {

class BaseButton : public kn::Component {
public:
    BaseButton();
    BaseButton(const BaseButton& other);
    std::string TypeName() const override { return "BaseButton"; }

    kn::Ref<kn::GameObject> border;  // the highlight of the selected button; hidden by default

    virtual void OnButtonClick() {}
    virtual void ApplyEffect() {}
    // Moves the button to position `index` among its siblings when index <= maxCount (an index
    // past the last sibling puts it last); otherwise leaves it where it is.
    virtual void SetPosition(int index, int maxCount);

    void ShowBorder();
    void HideBorder();
    // The border is shown, in the scene (the early return of a tap on the selected button).
    bool BorderShown() const;

protected:
    // A copied button's own references point at the copy's parts: the base remaps `border`,
    // subclasses remap theirs here.
    virtual void OnButtonCloned(const kn::CloneMap&) {}
    void OnCloned(const kn::CloneMap& map) final;

private:
    void RegisterTap();
};

}  // namespace kinora
