/*
 * Stacks child rects downward from the top edge, moving a cursor `y` that drops by each placed
 * child's height plus `spacing`.
 */
#include "engine/ui/VerticalLayoutGroup.h"

#include "engine/scene/GameObject.h"
#include "engine/ui/RectTransform.h"

namespace kn {

void VerticalLayoutGroup::Arrange() {
    GameObject* o = gameObject();
    auto* own = o ? o->GetComponent<RectTransform>() : nullptr;
    if (!own) return;
    const LayoutRect area = own->rect();
    const float centre = area.x + area.width * 0.5f;
    float y = area.y + area.height - paddingTop;
    for (int i = 0; i < o->childCount(); ++i) {
        GameObject* child = o->GetChild(i);
        RectTransform* rt = child->activeSelf() ? child->GetComponent<RectTransform>() : nullptr;
        if (!rt) continue;
        // Read before the anchors change, since a stretched rect's size depends on them.
        const Vec2 size = rt->Size();
        // Fixed-size children anchored at one point; the column decides where that point is.
        rt->anchorMin = rt->anchorMax = {0.5f, 0.5f};
        rt->sizeDelta = size;
        // Pivot 0.5 and height 100 put the pivot 50 below `y`; pivot 1 puts it on `y`.
        rt->SetLocalPosition({centre + (rt->pivot.x - 0.5f) * size.x, y - (1.0f - rt->pivot.y) * size.y});
        y -= size.y + spacing;
    }
}

}  // namespace kn
