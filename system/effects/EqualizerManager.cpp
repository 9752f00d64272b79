/*
 * Extends the show-by-name step with its effects on the theme and the editing screen.
 */
#include "system/effects/EqualizerManager.h"

#include "system/packages/ThemeAnimationController.h"
#include "system/views/ViewAniamtionUI.h"

namespace kinora {

void EqualizerManager::ApplyEffect(const std::string& effect) {
    BaseManager::ApplyEffect(effect);
    // Copied after the base call, which sets the reference. If the base had nothing to show, this
    // is still the earlier equalizer.
    refEffectObject = selectedButtonRefrence;
    if (ThemeAnimationController* theme = ThemeAnimationController::instance.get()) theme->HideDefaultEquilzerSFX();
    if (ViewAniamtionUI* screen = ViewAniamtionUI::instance.get())
        if (kn::GameObject* current = selectedButtonRefrence.get()) screen->EnableDisableTextButton(current);
}

void EqualizerManager::DeSelectPreviousEffect() {
    HidePreviousSelectedButtonBorder();
    BaseManager::DeSelectPreviousEffect();
}

// Hides the base function of the same name rather than overriding it: a call through a BaseManager
// still returns text.
kn::GameObject* EqualizerManager::GetCurrentEffect() const {
    if (kn::GameObject* shown = refEffectObject.get()) return shown;
    return gameObject() ? gameObject()->GetChild(0) : nullptr;
}

}  // namespace kinora
