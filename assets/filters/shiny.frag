#include "filter.glsl"
#pragma kn_pointwise
// Shiny: a bright gloss band sweeps diagonally across a punchier, glossier picture.
vec4 Filter(vec2 uv) {
    vec4 c = Sample(uv);
    // Contrast 1.2 about 0.5 lifted by 0.03, then saturation 1.25 about its own luma, folded:
    // col = 1.2 c - 0.07; 1.25 col - 0.25 Luma(col) = 1.5 c - 0.3 Luma(c) - 0.07 (luma weights sum to 1).
    vec3 col = c.rgb * 1.5 - (0.3 * Luma(c.rgb) + 0.07);
    float x = uv.x + uv.y * 0.6 - fract(kn_Time * 0.35) * 2.4 + 0.4;
    float band = exp(-x * x * 60.0) + 0.4 * exp(-(x + 0.12) * (x + 0.12) * 300.0);
    return vec4(col + band * 0.4, c.a);
}
