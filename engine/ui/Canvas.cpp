#include "engine/ui/Canvas.h"

#include <cmath>

namespace kn {

void Canvas::SetTargetSize(float widthPixels, float heightPixels) { target_ = {widthPixels, heightPixels}; }

float Canvas::ScaleFactor() const {
    if (referenceResolution.x <= 0 || referenceResolution.y <= 0) return 1.0f;
    // Blending logarithms treats doubling and halving alike: a width ratio of 2 and a height ratio
    // of 0.5, matched at 0.5, give a scale of 1.
    float w = std::log2(target_.x / referenceResolution.x);
    float h = std::log2(target_.y / referenceResolution.y);
    return std::exp2(w + (h - w) * matchWidthOrHeight);
}

Vec2 Canvas::Size() const {
    float s = ScaleFactor();
    return {target_.x / s, target_.y / s};
}

Affine2D Canvas::LayerToWorld() const {
    float s = ScaleFactor();
    // The scale applies first, so the layer's origin lands at (360, 640) on a 720×1280 target.
    return Affine2D::Translation(target_.x * 0.5f, target_.y * 0.5f) * Affine2D::Scale(s, s);
}

}  // namespace kn
