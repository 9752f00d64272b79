#pragma once
// One textured or coloured quad to draw: the description the UI layer fills per image.
// Coordinates are target pixels, y up, origin at the bottom-left corner of the target.
#include "engine/render/Affine2D.h"
#include "engine/render/Color.h"
#include "engine/render/Handles.h"

namespace kn {

// How a filled image shows only part of itself. Origins: Horizontal 0 left, 1 right;
// Vertical 0 bottom, 1 top; Radial360 0 bottom, 1 right, 2 top, 3 left.
enum class FillMethod { None, Horizontal, Vertical, Radial360 };

struct UvRect {
    float u = 0.0f, v = 0.0f;  // top-left corner in texture space (v = 0 is the top row)
    float w = 1.0f, h = 1.0f;
};

struct Quad {
    Vec2 position;             // where the pivot lands, before `parent`
    Vec2 size;                 // pixels, before scale
    Vec2 pivot;                // 0 … 1 inside the quad; (0, 0) bottom-left, (0.5, 0.5) centre
    float rotation = 0.0f;     // degrees about z, counter-clockwise, about the pivot
    Vec2 scale{1.0f, 1.0f};
    Affine2D parent;           // applied after the quad's own transform (a parent's world matrix)
    Color color = Color::White();  // tint, multiplied with the texture; alpha blends
    TextureId texture;         // none: a plain colour quad
    UvRect uv;
    MaterialId material;       // none: the default textured-and-tinted program
    FillMethod fill = FillMethod::None;
    float fillAmount = 1.0f;   // 0 … 1, clamped
    int fillOrigin = 0;
    bool fillClockwise = true;  // Radial360 only
};

}  // namespace kn
