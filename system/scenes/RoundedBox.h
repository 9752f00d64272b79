#pragma once

#include <algorithm>
#include <cmath>

namespace kinora {

// Signed distance from (px, py), relative to a box's centre, to the edge of that box of half
// sizes hx, hy with corners rounded by r: negative inside. Only the corner regions need the
// square root; along the sides the distance is the plain overshoot (hypot(a, 0) is exactly a),
// which keeps drawing large panels at start-up cheap.
inline float RoundedBoxDistance(float px, float py, float hx, float hy, float r) {
    const float qx = std::fabs(px) - hx + r, qy = std::fabs(py) - hy + r;
    const float outside = qx > 0.0f && qy > 0.0f ? std::hypot(qx, qy) : std::max(qx, 0.0f) + std::max(qy, 0.0f);
    return outside + std::min(std::max(qx, qy), 0.0f) - r;
}

}  // namespace kinora
