/*
 * Starts one rotation tween about z from the configured fields; changing those fields after Start
 * has no effect on it.
 */
#include "system/views/RotattionEffect.h"

#include "engine/scene/GameObject.h"
#include "engine/ui/RectTransform.h"

namespace kinora {

void RotattionEffect::Start() {
    auto* rect = gameObject()->GetComponent<kn::RectTransform>();
    if (!rect) return;
    kn::Tweens::Rotate(*rect, endValueV3[2], duration, optionalRotationMode).SetEase(easeType).SetLoops(loops, loopType);
}

}  // namespace kinora
