#include "system/effects/ReloadButton.h"

#include <algorithm>

#include "engine/scene/Engine.h"
#include "engine/ui/RectTransform.h"
#include "system/views/ViewAniamtionUI.h"

namespace kinora {

ReloadButton::ReloadButton() { RegisterControlHandler("OnButtonClick", [this] { OnButtonClick(); }); }

ReloadButton::ReloadButton(const ReloadButton& other)
    : kn::ComponentBase<ReloadButton>(other), reloadButton(other.reloadButton) {
    RegisterControlHandler("OnButtonClick", [this] { OnButtonClick(); });
}

void ReloadButton::OnButtonClick() {
    kn::RectTransform* icon = reloadButton ? reloadButton->GetComponent<kn::RectTransform>() : nullptr;
    if (!canPlay && icon) {
        canPlay = true;
        restRotation_ = icon->localRotation;
        spin_.Start(*this, Spin(restRotation_));
    }
    if (ViewAniamtionUI* screen = ViewAniamtionUI::instance.get()) screen->ResetAudioData();
}

kn::Routine ReloadButton::Spin(float endRotation) {
    // Linear over the frame clock: the angle at elapsed time t is −180 + (end + 180) · t / 0.5.
    const float start = -180.0f;
    double elapsed = 0.0;
    kn::RectTransform* icon = reloadButton ? reloadButton->GetComponent<kn::RectTransform>() : nullptr;
    if (icon) icon->localRotation = start;
    while (elapsed < kSpinSeconds) {
        co_await kn::NextFrame{};
        elapsed += engine()->time().deltaTime;
        icon = reloadButton ? reloadButton->GetComponent<kn::RectTransform>() : nullptr;
        if (!icon) break;
        const double t = std::min(1.0, elapsed / kSpinSeconds);
        icon->localRotation = static_cast<float>(start + (endRotation - start) * t);
    }
    canPlay = false;
}

void ReloadButton::OnDisable() {
    // Deactivating the object stops the spin where it is: put the icon back and allow the next
    // one. (Disabling the component alone leaves the spin running.)
    if (!canPlay || gameObject()->activeInHierarchy()) return;
    canPlay = false;
    if (kn::RectTransform* icon = reloadButton ? reloadButton->GetComponent<kn::RectTransform>() : nullptr)
        icon->localRotation = restRotation_;
}

void ReloadButton::OnCloned(const kn::CloneMap& map) { reloadButton = map.Remap(reloadButton); }

}  // namespace kinora
