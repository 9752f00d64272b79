/*
 * Selects an overlay on a tap or on a direct ApplyEffect call; only the tap path draws the border.
 */
#include "system/effects/OverlayButton.h"

#include "engine/log/Log.h"
#include "system/effects/OverlayManager.h"

namespace kinora {

void OverlayButton::OnButtonClick() {
    if (BorderShown()) return;  // already the selected overlay
    ShowBorder();
    ApplyEffect();
}

void OverlayButton::ApplyEffect() {
    OverlayManager* m = OverlayManager::instance.get();
    if (!m) {
        kn::Log::Error("ABC " + gameObject()->name() + ": no overlay manager");
        return;
    }
    // This button is handed over last, so deselecting still concerns the previous one.
    m->DeSelectPreviousEffect();
    m->ApplyEffect(gameObject()->name());
    m->SetButtonRefrence(this);
}

}  // namespace kinora
