/*
 * Lays out active children side by side and can widen their parent to fit them. Arrange measures
 * the row with RowWidth, then places the children; both use Placed, so they count the same ones.
 */
#include "engine/ui/HorizontalLayoutGroup.h"

#include "engine/scene/GameObject.h"
#include "engine/ui/RectTransform.h"

namespace kn {
namespace {

RectTransform* Placed(const GameObject& child) {
    if (!child.activeSelf()) return nullptr;
    return child.GetComponent<RectTransform>();
}

}  // namespace

float HorizontalLayoutGroup::RowWidth() const {
    const GameObject* o = gameObject();
    if (!o) return 0.0f;
    float width = paddingLeft + paddingRight;
    int placed = 0;
    for (int i = 0; i < o->childCount(); ++i) {
        if (RectTransform* rt = Placed(*o->GetChild(i))) {
            width += rt->Size().x;
            ++placed;
        }
    }
    // Only gaps between children count: three children with a spacing of 10 add 20.
    if (placed > 1) width += spacing * static_cast<float>(placed - 1);
    return width;
}

void HorizontalLayoutGroup::Arrange() {
    GameObject* o = gameObject();
    auto* own = o ? o->GetComponent<RectTransform>() : nullptr;
    if (!own) return;
    // Adds the missing width: a row of 300 in an object 250 wide adds 50. This must come before
    // rect() is read below, since the children are placed from the resulting area.
    if (fitWidth) own->sizeDelta.x += RowWidth() - own->Size().x;
    const LayoutRect area = own->rect();
    const float middle = area.y + paddingBottom + (area.height - paddingBottom - paddingTop) * 0.5f;
    float x = area.x + paddingLeft;
    for (int i = 0; i < o->childCount(); ++i) {
        RectTransform* rt = Placed(*o->GetChild(i));
        if (!rt) continue;
        // Read before the anchors change, because the size may depend on them.
        const Vec2 size = rt->Size();
        // Fixed-size children anchored at one point; the row decides where that point is.
        rt->anchorMin = rt->anchorMax = {0.0f, 0.5f};
        rt->sizeDelta = size;
        // The position is that of the pivot: a child 100 wide with pivot x 0.5 and its left edge
        // at 10 goes to 60.
        rt->SetLocalPosition({x + rt->pivot.x * size.x, middle + (rt->pivot.y - 0.5f) * size.y});
        x += size.x + spacing;
    }
}

}  // namespace kn
