/*
 * Adds two steps to the base manager: applying also hides the theme's default effect, and
 * deselecting first hides the old button's border.
 */
#include "system/effects/ParticleSFXManager.h"

#include "system/packages/ThemeAnimationController.h"

namespace kinora {

void ParticleSFXManager::ApplyEffect(const std::string& effect) {
    BaseManager::ApplyEffect(effect);
    if (ThemeAnimationController* theme = ThemeAnimationController::instance.get()) theme->HideDefaultSFX();
}

void ParticleSFXManager::DeSelectPreviousEffect() {
    HidePreviousSelectedButtonBorder();
    BaseManager::DeSelectPreviousEffect();
}

}  // namespace kinora
