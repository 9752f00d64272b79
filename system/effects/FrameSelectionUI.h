#pragma once
// The frame panel: a flat strip of frame buttons, ordered by the catalogue's `frames` the first
// time it is opened after the frame package was (re)loaded. Single instance.
#include "system/effects/SelectionUI.h"

namespace kinora {

class FrameSelectionUI : public kn::ComponentBase<FrameSelectionUI, SelectionUI> {
public:
    std::string TypeName() const override { return "FrameSelectionUI"; }

    static inline kn::Ref<FrameSelectionUI> instance;

    void EnableUI() override;

protected:
    void Awake() override { instance = this; }
    void Start() override { HideUI(); }
};

}  // namespace kinora
