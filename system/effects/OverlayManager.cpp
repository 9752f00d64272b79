/*
 * Hides the old button's border before the base class deselects.
 */
#include "system/effects/OverlayManager.h"

namespace kinora {

void OverlayManager::DeSelectPreviousEffect() {
    HidePreviousSelectedButtonBorder();
    BaseManager::DeSelectPreviousEffect();
}

}  // namespace kinora
