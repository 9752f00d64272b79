#pragma once
// The layout rectangle of a UI element, relative to its parent's rectangle (or to the layer's
// when it has no parent rectangle). Units are layer units, y up. Anchors are fractions of the
// parent's rectangle; the element's pivot sits at the anchors' reference point (interpolated
// by the pivot) plus anchoredPosition; its size is the anchors' span plus sizeDelta.
#include "engine/render/Affine2D.h"
#include "engine/scene/Component.h"

namespace kn {

struct LayoutRect {
    float x = 0, y = 0, width = 0, height = 0;  // bottom-left corner and size, local units
};

class RectTransform : public ComponentBase<RectTransform> {
public:
    Vec2 anchorMin{0.5f, 0.5f};
    Vec2 anchorMax{0.5f, 0.5f};
    Vec2 pivot{0.5f, 0.5f};
    Vec2 anchoredPosition{0.0f, 0.0f};
    Vec2 sizeDelta{100.0f, 100.0f};
    Vec2 localScale{1.0f, 1.0f};
    float localRotation = 0.0f;  // degrees about z, counter-clockwise

    // Stretches to the parent's rectangle with no margin.
    void StretchToParent();
    // Fixed-size element: anchors together at `anchor`, size `size`.
    void SetFixed(Vec2 anchor, Vec2 size, Vec2 position = {0, 0});

    Vec2 Size() const;
    LayoutRect rect() const;  // in local units, relative to the pivot

    // Pivot position in the parent's space; setting it moves anchoredPosition.
    Vec2 localPosition() const;
    void SetLocalPosition(Vec2 position);

    // Local units → layer units (the layer's own scale applies on top, see Canvas).
    Affine2D LocalToLayer() const;
    // Local units → target pixels, including the layer's scale and placement.
    Affine2D LocalToWorld() const;
    Vec2 WorldPosition() const;  // the pivot in target pixels
    void SetWorldPosition(Vec2 pixels);

    // Nearest ancestor with a RectTransform, or null.
    RectTransform* ParentRect() const;

protected:
    void OnParentChanging() override;
    void OnParentChanged(bool worldPositionStays) override;

private:
    Vec2 ParentSize() const;
    Vec2 ReferencePoint() const;  // anchor reference in the parent's pivot-relative space
    Affine2D savedWorld_;
};

// Inverse of an affine transform; identity when it is singular.
Affine2D Inverse(const Affine2D& m);

}  // namespace kn
