/*
 * Fades an opacity group in on each activation and resets it on deactivation; an object without
 * the group is left alone.
 */
#include "system/views/FadeEffect.h"

#include "engine/scene/GameObject.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/Graphic.h"

namespace kinora {

void FadeEffect::Awake() {
    if (auto* group = gameObject()->GetComponent<kn::CanvasGroup>()) group->alpha = 0.0f;
}

void FadeEffect::OnEnable() {
    if (auto* group = gameObject()->GetComponent<kn::CanvasGroup>()) kn::Tweens::Fade(*group, 1.0f, 1.0);
}

void FadeEffect::OnDisable() {
    if (auto* group = gameObject()->GetComponent<kn::CanvasGroup>()) {
        // A fade still running would raise the opacity again after the reset.
        kn::Tweens::Kill(*group);
        group->alpha = 0.0f;
    }
}

}  // namespace kinora
