#include "system/effects/BaseButton.h"

namespace kinora {

BaseButton::BaseButton() { RegisterTap(); }

BaseButton::BaseButton(const BaseButton& other) : kn::Component(other), border(other.border) { RegisterTap(); }

void BaseButton::RegisterTap() {
    // In the constructors rather than a hook, so no subclass can lose it; the handler calls the
    // most derived OnButtonClick.
    RegisterControlHandler("OnButtonClick", [this] { OnButtonClick(); });
}

void BaseButton::SetPosition(int index, int maxCount) {
    if (index > maxCount) return;
    if (kn::GameObject* o = gameObject()) o->SetSiblingIndex(index);
}

void BaseButton::ShowBorder() {
    if (kn::GameObject* b = border.get()) b->SetActive(true);
}

void BaseButton::HideBorder() {
    if (kn::GameObject* b = border.get()) b->SetActive(false);
}

bool BaseButton::BorderShown() const {
    kn::GameObject* b = border.get();
    return b && b->activeInHierarchy();
}

void BaseButton::OnCloned(const kn::CloneMap& map) {
    border = map.Remap(border);
    OnButtonCloned(map);
}

}  // namespace kinora
