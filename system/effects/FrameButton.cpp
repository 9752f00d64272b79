/*
 * Selects a frame on a tap or on a direct ApplyEffect call; only the tap path draws the border.
 */
#include "system/effects/FrameButton.h"

#include "engine/log/Log.h"
#include "system/effects/FrameManager.h"

namespace kinora {

void FrameButton::OnButtonClick() {
    if (BorderShown()) return;  // already the selected frame
    ShowBorder();
    ApplyEffect();
}

void FrameButton::ApplyEffect() {
    FrameManager* m = FrameManager::instance.get();
    if (!m) {
        kn::Log::Error("ABC " + gameObject()->name() + ": no frame manager");
        return;
    }
    // This button is handed over last, so deselecting still concerns the previous one.
    m->DeSelectPreviousEffect();
    m->ApplyEffect(gameObject()->name());
    m->SetButtonRefrence(this);
}

}  // namespace kinora
