#include "filter.glsl"
#pragma kn_keeps_opaque
// Pinched towards the middle: inside the circle the picture is drawn in, as if sucked to a
// point, easing back to the plain picture at the circle's edge.
vec4 Filter(vec2 uv) {
    vec2 p = Centred(uv);
    float r = length(p);
    const float radius = 0.55;
    float inside = max(0.0, 1.0 - r / radius);
    p *= 1.0 + 0.9 * inside * inside;
    return Sample(Uncentred(p));
}
