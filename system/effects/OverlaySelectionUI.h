#pragma once
// The overlay panel: a flat strip of overlay buttons, ordered by the catalogue's `overlays` the
// first time it is opened after the overlay package was (re)loaded. Single instance.
#include "system/effects/SelectionUI.h"

namespace kinora {

class OverlaySelectionUI : public kn::ComponentBase<OverlaySelectionUI, SelectionUI> {
public:
    std::string TypeName() const override { return "OverlaySelectionUI"; }

    static inline kn::Ref<OverlaySelectionUI> instance;

    void EnableUI() override;

protected:
    void Awake() override { instance = this; }
    void Start() override { HideUI(); }
};

}  // namespace kinora
