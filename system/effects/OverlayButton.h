#pragma once
// The button of a overlay: a user tap on a button that is not selected highlights it and swaps the
// overlay through the overlay manager; nothing is reported to the host. A tap on the selected one does
// nothing.
#include "system/effects/BaseButton.h"

namespace kinora {

class OverlayButton : public kn::ComponentBase<OverlayButton, BaseButton> {
public:
    std::string TypeName() const override { return "OverlayButton"; }

    void OnButtonClick() override;
    void ApplyEffect() override;
};

}  // namespace kinora
