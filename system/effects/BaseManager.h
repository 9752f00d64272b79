#pragma once
// Base of the effect managers: a component whose scene object holds the effect objects of one
// kind as its direct children, each named by its effect key, child 0 the fallback. A manager
// shows effects by key and remembers two things: the effect object shown last (the current
// effect) and the selection button highlighted for it. It never hides anything on its own: the
// effect buttons deselect the previous effect, apply the new one and register themselves, in
// that order (BaseButton).
//
// References to objects destroyed since (a package reload) read empty everywhere here.
// Main thread only; every operation completes within the call.
#include <string>

#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"

namespace kinora {

class BaseButton;

class BaseManager : public kn::Component {
public:
    std::string TypeName() const override { return "BaseManager"; }

    // Shows the first child named exactly `effect` (ordinal, case-sensitive, untrimmed), or
    // child 0 when none is; makes it the current effect. Never hides anything, so two
    // applications without a deselection leave both shown. A manager without effect objects
    // has nothing to show: it logs and keeps its state.
    virtual void ApplyEffect(const std::string& effect);
    virtual void SetButtonRefrence(BaseButton* baseButton);
    // Hides the current effect object; the reference stays, so the current effect is still the
    // last one applied.
    virtual void DeSelectPreviousEffect();
    // Hides the border of the highlighted button; the reference stays.
    virtual void HidePreviousSelectedButtonBorder();

    // The printable text of the current effect object ("hearts (GameObject)"), or "none".
    // A manager that records its effect otherwise answers through CurrentEffectText, so a
    // caller holding any manager (the save report) gets that manager's own answer.
    std::string GetCurrentEffect() const { return CurrentEffectText(); }

    // Read access for the screens and tests.
    kn::GameObject* SelectedEffect() const { return selectedButtonRefrence.get(); }
    BaseButton* HighlightedButton() const { return refrenceBaseButton.get(); }
    bool LastApplyFound() const { return isFound; }

protected:
    virtual std::string CurrentEffectText() const;

    kn::Ref<kn::GameObject> selectedButtonRefrence;  // the current effect object, not a button
    kn::Ref<BaseButton> refrenceBaseButton;

private:
    bool isFound = false;
};

}  // namespace kinora
