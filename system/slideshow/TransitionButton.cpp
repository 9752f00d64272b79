/*
 * Turns a tap on an unselected button into the manager's current and selected transition, then
 * passes it to the hook.
 */
#include "system/slideshow/TransitionButton.h"

#include "engine/log/Log.h"
#include "system/slideshow/TransitionManager.h"

namespace kinora {

void TransitionButton::OnButtonClick() {
    if (BorderShown()) return;  // already the selected transition
    ShowBorder();
    ApplyEffect();
    // Last, because the view's hook stores the selectedTransition that ApplyEffect has just set.
    if (SetCurrentSelectedButtonEffect) SetCurrentSelectedButtonEffect(gameObject()->name());
}

void TransitionButton::ApplyEffect() {
    TransitionManager* m = TransitionManager::instance.get();
    if (!m) {
        kn::Log::Error("ABC " + gameObject()->name() + ": no transition manager");
        return;
    }
    // Precedes SetButtonRefrence, since it hides the border of whichever button is remembered.
    m->DeSelectPreviousEffect();
    m->ApplyEffect(gameObject()->name());
    m->SetButtonRefrence(this);
    m->SetSelectedTransition(gameObject()->name());
}

}  // namespace kinora
