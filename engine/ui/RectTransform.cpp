/*
 * Computes where a UI rectangle lies from its anchors, pivot, offset, rotation and scale. Nothing
 * is cached: size and placement are worked out on each call by recursing through the parent
 * rectangles up to the root canvas, which supplies its own size and an identity matrix. Setters
 * that take a position go the other way, inverting the parent's matrix and storing the result in
 * anchoredPosition. A change of parent uses both directions: the world matrix is saved before and
 * broken down again after.
 */
#include "engine/ui/RectTransform.h"

#include <cmath>

#include "engine/scene/GameObject.h"
#include "engine/ui/Canvas.h"

namespace kn {
namespace {

// The right-most factor applies first: a point is scaled, then rotated, then moved, so position is
// not affected by the element's own scale.
Affine2D LocalMatrix(Vec2 position, float rotation, Vec2 scale) {
    return Affine2D::Translation(position.x, position.y) * Affine2D::Rotation(rotation) *
           Affine2D::Scale(scale.x, scale.y);
}

Canvas* RootCanvas(const GameObject* o) {
    Canvas* root = nullptr;
    // Keeps walking after a match, so the top-most Canvas wins and a nested one does not start a
    // new layer.
    for (; o; o = o->parent())
        if (Canvas* c = o->GetComponent<Canvas>()) root = c;
    return root;
}

}  // namespace

Affine2D Inverse(const Affine2D& m) {
    float det = m.a * m.d - m.b * m.c;
    // A collapsed matrix, such as one with a scale of 0, has no inverse; returning identity avoids
    // dividing by zero.
    if (std::fabs(det) < 1e-12f) return {};
    float ia = m.d / det, ib = -m.b / det, ic = -m.c / det, id = m.a / det;
    return {ia, ib, ic, id, -(ia * m.tx + ic * m.ty), -(ib * m.tx + id * m.ty)};
}

void RectTransform::StretchToParent() {
    anchorMin = {0, 0};
    anchorMax = {1, 1};
    sizeDelta = {0, 0};
    anchoredPosition = {0, 0};
}

void RectTransform::SetFixed(Vec2 anchor, Vec2 size, Vec2 position) {
    anchorMin = anchorMax = anchor;
    sizeDelta = size;
    anchoredPosition = position;
}

RectTransform* RectTransform::ParentRect() const {
    for (GameObject* o = gameObject() ? gameObject()->parent() : nullptr; o; o = o->parent())
        if (auto* rt = o->GetComponent<RectTransform>()) return rt;
    return nullptr;
}

Vec2 RectTransform::ParentSize() const {
    if (RectTransform* p = ParentRect()) return p->Size();
    return {0, 0};
}

Vec2 RectTransform::Size() const {
    // The root canvas's own rectangle takes the layer's size and ignores its anchors and
    // sizeDelta.
    if (gameObject())
        if (Canvas* c = gameObject()->GetComponent<Canvas>(); c && c == RootCanvas(gameObject()))
            return c->Size();
    Vec2 p = ParentSize();
    // With anchors 0.25 and 0.75, a parent 400 wide and sizeDelta 20, the width is 0.5 * 400 + 20
    // = 220.
    return {(anchorMax.x - anchorMin.x) * p.x + sizeDelta.x, (anchorMax.y - anchorMin.y) * p.y + sizeDelta.y};
}

LayoutRect RectTransform::rect() const {
    Vec2 s = Size();
    return {-pivot.x * s.x, -pivot.y * s.y, s.x, s.y};
}

Vec2 RectTransform::ReferencePoint() const {
    RectTransform* parent = ParentRect();
    if (!parent) return {0, 0};
    LayoutRect pr = parent->rect();
    float minX = pr.x + anchorMin.x * pr.width, maxX = pr.x + anchorMax.x * pr.width;
    float minY = pr.y + anchorMin.y * pr.height, maxY = pr.y + anchorMax.y * pr.height;
    // For a parent 200 wide with pivot 0.5, x runs from -100 to 100; anchors 0 and 1 with pivot
    // 0.25 give -50.
    return {minX + (maxX - minX) * pivot.x, minY + (maxY - minY) * pivot.y};
}

Vec2 RectTransform::localPosition() const {
    Vec2 ref = ReferencePoint();
    return {ref.x + anchoredPosition.x, ref.y + anchoredPosition.y};
}

void RectTransform::SetLocalPosition(Vec2 position) {
    Vec2 ref = ReferencePoint();
    anchoredPosition = {position.x - ref.x, position.y - ref.y};
}

Affine2D RectTransform::LocalToLayer() const {
    if (gameObject())
        if (Canvas* c = gameObject()->GetComponent<Canvas>(); c && c == RootCanvas(gameObject()))
            return {};
    Affine2D local = LocalMatrix(localPosition(), localRotation, localScale);
    if (RectTransform* p = ParentRect()) return p->LocalToLayer() * local;
    return local;
}

Affine2D RectTransform::LocalToWorld() const {
    Canvas* canvas = RootCanvas(gameObject());
    Affine2D toLayer = LocalToLayer();
    return canvas ? canvas->LayerToWorld() * toLayer : toLayer;
}

Vec2 RectTransform::WorldPosition() const { return LocalToWorld().Apply({0, 0}); }

void RectTransform::SetWorldPosition(Vec2 pixels) {
    RectTransform* parent = ParentRect();
    Canvas* canvas = RootCanvas(gameObject());
    Affine2D parentWorld = parent ? parent->LocalToWorld() : (canvas ? canvas->LayerToWorld() : Affine2D{});
    SetLocalPosition(Inverse(parentWorld).Apply(pixels));
}

// Must run while the old parent is still linked, since LocalToWorld walks the current ancestors.
void RectTransform::OnParentChanging() { savedWorld_ = LocalToWorld(); }

void RectTransform::OnParentChanged(bool worldPositionStays) {
    if (!worldPositionStays) return;
    RectTransform* parent = ParentRect();
    Canvas* canvas = RootCanvas(gameObject());
    Affine2D parentWorld = parent ? parent->LocalToWorld() : (canvas ? canvas->LayerToWorld() : Affine2D{});
    Affine2D local = Inverse(parentWorld) * savedWorld_;
    // Rotation and scale without shear, as layout rectangles never shear.
    float sx = std::sqrt(local.a * local.a + local.b * local.b);
    // The sign of the determinant carries mirroring into sy. With a = 0, b = 2, c = -3, d = 0: sx
    // = 2, det = 6, sy = 3 and the rotation is 90 degrees.
    float det = local.a * local.d - local.b * local.c;
    float sy = sx > 0 ? det / sx : std::sqrt(local.c * local.c + local.d * local.d);
    localRotation = std::atan2(local.b, local.a) * 180.0f / 3.14159265358979f;
    localScale = {sx, sy};
    // Anchors and sizeDelta stay as they were, so a stretched element keeps its pivot's place but
    // takes its size from the new parent.
    SetLocalPosition({local.tx, local.ty});
}

}  // namespace kn
