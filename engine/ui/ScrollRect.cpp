/*
 * Converts between a normalised scroll position and the placement of a content rectangle inside a
 * viewport. No scroll value is stored: reading measures both rectangles in viewport space, and
 * setting measures them again, finds the wanted content edge and shifts the content by the
 * difference. A rotated or scaled content is handled through its bounding box.
 */
#include "engine/ui/ScrollRect.h"

#include <algorithm>

#include "engine/scene/GameObject.h"
#include "engine/ui/HorizontalLayoutGroup.h"

namespace kn {
namespace {

// All four corners are transformed because under rotation any of them can be the extreme one; the
// first corner seeds the minimum and maximum.
LayoutRect Bounds(const RectTransform& rt, const Affine2D& toView) {
    const LayoutRect r = rt.rect();
    const Vec2 corners[4] = {{r.x, r.y}, {r.x + r.width, r.y}, {r.x, r.y + r.height}, {r.x + r.width, r.y + r.height}};
    float minX = 0, minY = 0, maxX = 0, maxY = 0;
    for (int i = 0; i < 4; ++i) {
        const Vec2 p = toView.Apply(corners[i]);
        if (i == 0 || p.x < minX) minX = p.x;
        if (i == 0 || p.y < minY) minY = p.y;
        if (i == 0 || p.x > maxX) maxX = p.x;
        if (i == 0 || p.y > maxY) maxY = p.y;
    }
    return {minX, minY, maxX - minX, maxY - minY};
}

}  // namespace

RectTransform* ScrollRect::View() const {
    if (RectTransform* v = viewport.get()) return v;
    return gameObject() ? gameObject()->GetComponent<RectTransform>() : nullptr;
}

LayoutRect ScrollRect::ViewRect() const {
    RectTransform* view = View();
    return view ? view->rect() : LayoutRect{};
}

LayoutRect ScrollRect::ContentRect() const {
    RectTransform* view = View();
    RectTransform* c = content.get();
    if (!view || !c) return {};
    // Arranging may change the content's size, so it has to come before the measurement, and even
    // a plain read of the position triggers it.
    if (auto* layout = c->gameObject()->GetComponent<HorizontalLayoutGroup>()) layout->Arrange();
    return Bounds(*c, Inverse(view->LocalToLayer()) * c->LocalToLayer());
}

float ScrollRect::horizontalNormalizedPosition() const {
    const LayoutRect c = ContentRect(), v = ViewRect();
    if (c.width <= v.width) return 0.0f;
    // With the viewport at x = -50 and 100 wide and content 300 wide, content at x = -50 reads 0
    // and at x = -250 reads 200 / 200 = 1. The check above keeps the divisor positive.
    return (v.x - c.x) / (c.width - v.width);
}

float ScrollRect::verticalNormalizedPosition() const {
    const LayoutRect c = ContentRect(), v = ViewRect();
    if (c.height <= v.height) return 0.0f;
    return (v.y - c.y) / (c.height - v.height);
}

void ScrollRect::SetHorizontalNormalizedPosition(float value) {
    const LayoutRect c = ContentRect(), v = ViewRect();
    if (!content || c.width <= v.width) return;
    // The getter's formula solved for the content's left edge: with the same numbers, 0.5 gives
    // -50 - 0.5 * 200 = -150.
    const float wantedX = v.x - value * (c.width - v.width);
    MoveContent({wantedX - c.x, 0.0f});
}

void ScrollRect::SetVerticalNormalizedPosition(float value) {
    const LayoutRect c = ContentRect(), v = ViewRect();
    if (!content || c.height <= v.height) return;
    const float wantedY = v.y - value * (c.height - v.height);
    MoveContent({0.0f, wantedY - c.y});
}

void ScrollRect::MoveContent(Vec2 deltaInViewport) {
    RectTransform* view = View();
    RectTransform* c = content.get();
    if (!view || !c) return;
    // The move as a direction: viewport space → layer → the content's parent space.
    const Affine2D viewToLayer = view->LocalToLayer();
    Affine2D parentToLayer;
    if (RectTransform* parent = c->ParentRect()) parentToLayer = parent->LocalToLayer();
    Affine2D direction = Inverse(parentToLayer) * viewToLayer;
    // The delta is a direction, not a point, so the offset between the two spaces must not be
    // added to it. Scale and rotation still count: under a parent scaled by 2, a move of 10
    // becomes 5.
    direction.tx = direction.ty = 0.0f;
    const Vec2 d = direction.Apply(deltaInViewport);
    const Vec2 p = c->localPosition();
    c->SetLocalPosition({p.x + d.x, p.y + d.y});
}

void ScrollRect::OnCloned(const CloneMap& map) {
    content = map.Remap(content);
    viewport = map.Remap(viewport);
}

}  // namespace kn
