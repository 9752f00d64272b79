/*
 * Hides the old button's border before the base class deselects.
 */
#include "system/effects/FrameManager.h"

namespace kinora {

void FrameManager::DeSelectPreviousEffect() {
    HidePreviousSelectedButtonBorder();
    BaseManager::DeSelectPreviousEffect();
}

}  // namespace kinora
