/*
 * Finds effect objects by name among the holder's direct children and points the current-effect
 * reference at the one it showed. Hiding works through that reference, so callers deselect before
 * they apply; afterwards the reference already names the new object.
 */
#include "system/effects/BaseManager.h"

#include "engine/log/Log.h"
#include "system/effects/BaseButton.h"

namespace kinora {

void BaseManager::ApplyEffect(const std::string& effect) {
    isFound = false;
    kn::GameObject* holder = gameObject();
    for (int i = 0; holder && i < holder->childCount(); ++i) {
        kn::GameObject* child = holder->GetChild(i);
        if (child->name() == effect) {
            child->SetActive(true);
            selectedButtonRefrence = child;
            isFound = true;
            return;
        }
    }
    // Reached when no name matched. With children "a" and "b", the key "c" shows "a" and makes it
    // current, yet isFound stays false, which is how LastApplyFound tells a fallback from a match.
    kn::GameObject* fallback = holder ? holder->GetChild(0) : nullptr;
    if (!fallback) {
        kn::Log::Error("ABC " + TypeName() + ": no effect object to show for '" + effect + "'");
        return;
    }
    fallback->SetActive(true);
    selectedButtonRefrence = fallback;
}

void BaseManager::SetButtonRefrence(BaseButton* baseButton) { refrenceBaseButton = baseButton; }

void BaseManager::DeSelectPreviousEffect() {
    if (kn::GameObject* current = selectedButtonRefrence.get()) current->SetActive(false);
}

void BaseManager::HidePreviousSelectedButtonBorder() {
    if (BaseButton* button = refrenceBaseButton.get()) button->HideBorder();
}

std::string BaseManager::CurrentEffectText() const {
    if (kn::GameObject* current = selectedButtonRefrence.get()) return current->ToString();
    return "none";
}

}  // namespace kinora
