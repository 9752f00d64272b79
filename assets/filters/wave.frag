#include "filter.glsl"
#pragma kn_keeps_opaque
// Rolling waves: rows sway sideways and columns bob, travelling over time.
vec4 Filter(vec2 uv) {
    float t = kn_Time;
    vec2 q = uv;
    q.x += sin(uv.y * 18.0 + t * 3.0) * 0.018;
    q.y += sin(uv.x * 12.0 + t * 2.2) * 0.010;
    return Sample(q);
}
