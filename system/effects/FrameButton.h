#pragma once
// The button of a frame: a user tap on a button that is not selected highlights it and swaps the
// frame through the frame manager; nothing is reported to the host. A tap on the selected one does
// nothing.
#include "system/effects/BaseButton.h"

namespace kinora {

class FrameButton : public kn::ComponentBase<FrameButton, BaseButton> {
public:
    std::string TypeName() const override { return "FrameButton"; }

    void OnButtonClick() override;
    void ApplyEffect() override;
};

}  // namespace kinora
