#pragma once
// The button of a transition, named by it. A tap on a button that is not the selected one moves
// the highlight to it, makes its transition the current and the selected one, and tells the
// transition editing view (which stores it for the image card selected there); a tap on the
// selected one does nothing. A panel's look-up by name selects it without the view.
#include <functional>
#include <string>

#include "system/effects/BaseButton.h"

namespace kinora {

class TransitionButton : public kn::ComponentBase<TransitionButton, BaseButton> {
public:
    std::string TypeName() const override { return "TransitionButton"; }

    void OnButtonClick() override;
    void ApplyEffect() override;

    // The transition editing view's `SetCurrentSelectedButtonEffect`, set by the view while it
    // exists; a tap calls it with the button's name.
    static inline std::function<void(const std::string&)> SetCurrentSelectedButtonEffect;
};

}  // namespace kinora
