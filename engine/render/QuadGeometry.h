#pragma once
// The vertices of one quad, its fill applied: what the renderer batches. Pure CPU work.
#include <cstdint>

#include "engine/render/Quad.h"

namespace kn {

// A vertex as the quad programs receive it: kn_Position (target pixels), kn_UV, kn_Color.
struct QuadVertex {
    float x, y;
    float u, v;
    float r, g, b, a;
};

// Vertices and triangle indices of one quad, fill applied. Pure CPU work, no GL.
struct QuadGeometry {
    static constexpr int kMaxVertices = 8;
    static constexpr int kMaxIndices = 18;
    QuadVertex vertices[kMaxVertices];
    uint16_t indices[kMaxIndices];
    int vertexCount = 0;
    int indexCount = 0;

    // Returns false (no geometry) when nothing would be visible: zero size or fill 0.
    bool Build(const Quad& quad);

    // The smallest upright box holding every vertex (target pixels); needs vertexCount > 0.
    struct Box {
        float x0, y0, x1, y1;
    };
    Box Bounds() const;
};

}  // namespace kn
