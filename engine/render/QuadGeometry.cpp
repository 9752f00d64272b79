/*
 * Turns a Quad into vertices and triangle indices. Build works in the unit square: it picks the
 * part the fill leaves visible, then takes both the target position and the texture coordinates
 * from the same points, so a partial fill crops the picture instead of squeezing it. Bounds reads
 * the vertices of the last successful Build.
 */
#include <algorithm>
#include <utility>
#include <cmath>

#include "engine/render/QuadGeometry.h"

namespace kn {
namespace {

constexpr float kTau = 6.28318530717958f;

// Point on the border of the unit square seen from its centre in direction `angle` (radians,
// counter-clockwise from +x).
Vec2 SquareBorder(float angle) {
    const float dx = std::cos(angle), dy = std::sin(angle);
    // Dividing by the larger component stretches the direction to the square's edge: at 45 degrees
    // both are about 0.707, giving the corner (1, 1).
    const float m = std::max(std::fabs(dx), std::fabs(dy));
    return {0.5f + 0.5f * dx / m, 0.5f + 0.5f * dy / m};
}

}  // namespace

bool QuadGeometry::Build(const Quad& q) {
    // Reset before the early returns, so a reused object keeps no old geometry.
    vertexCount = indexCount = 0;
    const float fill = std::clamp(q.fillAmount, 0.0f, 1.0f);
    if (q.size.x == 0.0f || q.size.y == 0.0f) return false;
    if (q.fill != FillMethod::None && fill <= 0.0f) return false;

    // The rightmost step applies first: the pivot is a fraction of the quad, so it is subtracted
    // before scaling.
    const Affine2D world = q.parent * Affine2D::Translation(q.position.x, q.position.y) *
                           Affine2D::Rotation(q.rotation) *
                           Affine2D::Scale(q.size.x * q.scale.x, q.size.y * q.scale.y) *
                           Affine2D::Translation(-q.pivot.x, -q.pivot.y);
    // p is a point of the unit quad, (0, 0) bottom-left.
    auto emit = [&](Vec2 p) {
        const Vec2 w = world.Apply(p);
        // p.y runs up but v runs down from the top row, hence 1 - p.y.
        vertices[vertexCount++] = {w.x, w.y, q.uv.u + p.x * q.uv.w, q.uv.v + (1.0f - p.y) * q.uv.h,
                                   q.color.r, q.color.g, q.color.b, q.color.a};
    };
    auto triangle = [&](int i0, int i1, int i2) {
        indices[indexCount++] = static_cast<uint16_t>(i0);
        indices[indexCount++] = static_cast<uint16_t>(i1);
        indices[indexCount++] = static_cast<uint16_t>(i2);
    };

    if (q.fill != FillMethod::Radial360) {
        float x0 = 0, x1 = 1, y0 = 0, y1 = 1;
        if (q.fill == FillMethod::Horizontal) {
            // With fill 0.25, origin 1 keeps x from 0.75 to 1, any other 0 to 0.25.
            if (q.fillOrigin == 1) x0 = 1.0f - fill; else x1 = fill;
        } else if (q.fill == FillMethod::Vertical) {
            if (q.fillOrigin == 1) y0 = 1.0f - fill; else y1 = fill;
        }
        emit({x0, y0});
        emit({x1, y0});
        emit({x1, y1});
        emit({x0, y1});
        triangle(0, 1, 2);
        triangle(0, 2, 3);
        return true;
    }

    // Radial: a fan from the centre over the swept part of the border, corners included.
    static constexpr float kOriginAngle[4] = {-kTau / 4, 0.0f, kTau / 4, kTau / 2};
    const float start = kOriginAngle[std::clamp(q.fillOrigin, 0, 3)];
    const float direction = q.fillClockwise ? -1.0f : 1.0f;
    float corners[4];
    int cornerCount = 0;
    for (int k = 0; k < 4; ++k) {
        const float cornerAngle = kTau / 8 + static_cast<float>(k) * kTau / 4;
        // Share of a full turn from the start to this corner, along the sweep. Clockwise from the
        // bottom, the top-right corner gives -0.375, wrapped to 0.625.
        float turns = std::fmod(direction * (cornerAngle - start) / kTau, 1.0f);
        if (turns < 0) turns += 1.0f;
        if (turns > 0.0f && turns < fill) corners[cornerCount++] = turns;
    }
    for (int i = 1; i < cornerCount; ++i)  // at most four: insertion sort
        for (int j = i; j > 0 && corners[j] < corners[j - 1]; --j) std::swap(corners[j], corners[j - 1]);
    emit({0.5f, 0.5f});
    emit(SquareBorder(start));
    for (int k = 0; k < cornerCount; ++k) emit(SquareBorder(start + direction * corners[k] * kTau));
    emit(SquareBorder(start + direction * fill * kTau));
    // At most centre, start, four corners and end: 7 vertices and 15 indices, within the arrays.
    for (int i = 1; i + 1 < vertexCount; ++i) triangle(0, i, i + 1);
    return true;
}

QuadGeometry::Box QuadGeometry::Bounds() const {
    // Starts at a real vertex, since zeros would stretch the box to the origin.
    Box b{vertices[0].x, vertices[0].y, vertices[0].x, vertices[0].y};
    for (int i = 1; i < vertexCount; ++i) {
        b.x0 = std::min(b.x0, vertices[i].x);
        b.x1 = std::max(b.x1, vertices[i].x);
        b.y0 = std::min(b.y0, vertices[i].y);
        b.y1 = std::max(b.y1, vertices[i].y);
    }
    return b;
}

}  // namespace kn
