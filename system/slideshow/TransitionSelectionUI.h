#pragma once
// The transition panel: a flat strip of transition buttons, filled from the catalogue's
// `imageTransitions` the first time it is opened while a catalogue exists (and never again:
// later themes reuse its buttons). Unlike the other panels it is not hidden before its first
// frame. It can scroll itself so that the current button is in view (SnapTo). Single instance.
#include "engine/ui/RectTransform.h"
#include "system/effects/SelectionUI.h"

namespace kinora {

class TransitionSelectionUI : public kn::ComponentBase<TransitionSelectionUI, SelectionUI> {
public:
    std::string TypeName() const override { return "TransitionSelectionUI"; }

    static inline kn::Ref<TransitionSelectionUI> instance;
    kn::Ref<kn::RectTransform> contentPanel;  // the scrolled content rectangle of the panel

    void EnableUI() override;
    void HideUI() override { SelectionUI::HideUI(); }
    void DisableUI() override { SelectionUI::DisableUI(); }
    void ApplyEffect(const std::string& effect) override { SelectionUI::ApplyEffect(effect); }
    void InitializeUI(const std::optional<std::vector<Datum2>>& data) override { SelectionUI::InitializeUI(data); }
    kn::RectTransform* GetButtonRect() override { return SelectionUI::GetButtonRect(); }

    // Puts the current button at the scroll view's origin: the content's anchored position
    // becomes (content x - button x, content y - button y), both positions taken in the scroll
    // view's local space after the strip's layout is brought up to date.
    void SnapTo();

protected:
    void Awake() override { instance = this; }
    void Start() override {}  // shown as built, not hidden first
};

}  // namespace kinora
