#include "filter.glsl"
#pragma kn_pointwise
// Shiny: a bright gloss band sweeps diagonally across a punchier, glossier picture.
vec4 Filter(vec2 uv) {
    vec4 c = Sample(uv);
    vec3 col = (c.rgb - 0.5) * 1.2 + 0.53;
    col = mix(vec3(Luma(col)), col, 1.25);
    float x = uv.x + uv.y * 0.6 - fract(kn_Time * 0.35) * 2.4 + 0.4;
    float band = exp(-x * x * 60.0) + 0.4 * exp(-(x + 0.12) * (x + 0.12) * 300.0);
    return vec4(col + band * 0.4, c.a);
}
