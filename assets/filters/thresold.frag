#include "filter.glsl"
#pragma kn_pointwise
// Threshold: pure black and white, cut a little below mid grey (photos are mostly darker than half) with a thin soft edge.
vec4 Filter(vec2 uv) {
    vec4 c = Sample(uv);
    float v = smoothstep(0.34, 0.40, Luma(c.rgb));
    return vec4(vec3(v), c.a);
}
