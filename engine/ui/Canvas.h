#pragma once
// A UI layer: the root of a tree of UI elements. A camera-mode layer is drawn into its
// camera's image (what a recording captures); an overlay layer is drawn on the finished
// screen after every camera's after-render hooks, so it never appears in a camera image.
#include "engine/render/Affine2D.h"
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"

namespace kn {

class Camera;

enum class CanvasMode { Camera, Overlay };

class Canvas : public ComponentBase<Canvas> {
public:
    CanvasMode renderMode = CanvasMode::Camera;
    Ref<Camera> worldCamera;  // camera mode: the camera whose image this layer is drawn into
    int sortingOrder = 0;     // lower layers are drawn first
    // The layer's units: with a reference size, the layer is that many units across and is
    // scaled to fit the target (matching width at 0, height at 1, in between by logarithm).
    // Zero: one unit per target pixel.
    Vec2 referenceResolution{0.0f, 0.0f};
    float matchWidthOrHeight = 0.0f;

    // Set by the UI renderer before each draw; tests may set them directly.
    void SetTargetSize(float widthPixels, float heightPixels);
    Vec2 targetSize() const { return target_; }

    float ScaleFactor() const;
    Vec2 Size() const;             // in layer units
    Affine2D LayerToWorld() const; // layer units (origin at the layer's centre) → target pixels

private:
    Vec2 target_{720.0f, 1280.0f};
};

}  // namespace kn
