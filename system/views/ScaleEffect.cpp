/*
 * Starts an endless scale tween whose end value is the scale the rectangle has when Start runs.
 */
#include "system/views/ScaleEffect.h"

#include "engine/scene/GameObject.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/RectTransform.h"

namespace kinora {

void ScaleEffect::Start() {
    auto* rect = gameObject()->GetComponent<kn::RectTransform>();
    if (!rect) return;
    kn::Tweens::Scale(*rect, rect->localScale, delay).From(offset, offset).SetLoops(-1, loopType);
}

}  // namespace kinora
