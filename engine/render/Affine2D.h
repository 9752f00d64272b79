#pragma once
// A 2D affine transform: (x, y) → (a·x + c·y + tx, b·x + d·y + ty). Default is the identity.
#include <cmath>

namespace kn {

struct Vec2 {
    float x = 0.0f;
    float y = 0.0f;
    friend constexpr bool operator==(const Vec2&, const Vec2&) = default;
};

struct Affine2D {
    float a = 1.0f, b = 0.0f, c = 0.0f, d = 1.0f, tx = 0.0f, ty = 0.0f;

    constexpr Vec2 Apply(Vec2 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }

    static constexpr Affine2D Translation(float x, float y) { return {1, 0, 0, 1, x, y}; }
    static constexpr Affine2D Scale(float sx, float sy) { return {sx, 0, 0, sy, 0, 0}; }
    // Counter-clockwise in a y-up space, degrees.
    static Affine2D Rotation(float degrees) {
        const float r = degrees * 3.14159265358979f / 180.0f;
        const float cs = std::cos(r), sn = std::sin(r);
        return {cs, sn, -sn, cs, 0, 0};
    }

    // (outer * inner) applies inner first.
    friend constexpr Affine2D operator*(const Affine2D& o, const Affine2D& i) {
        return {o.a * i.a + o.c * i.b,       o.b * i.a + o.d * i.b,
                o.a * i.c + o.c * i.d,       o.b * i.c + o.d * i.d,
                o.a * i.tx + o.c * i.ty + o.tx, o.b * i.tx + o.d * i.ty + o.ty};
    }
};

}  // namespace kn
