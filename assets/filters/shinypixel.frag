#include "filter.glsl"
#pragma kn_keeps_opaque
// Shiny pixels: a mosaic of square tiles, each bevelled, with glints that twinkle across them.
vec4 Filter(vec2 uv) {
    vec2 size = Px(18.0);
    vec2 cell = floor(uv / size);
    vec2 f = fract(uv / size);
    vec4 c = Sample((cell + 0.5) * size);
    float bevel = 1.0 + 0.25 * (smoothstep(0.85, 1.0, 1.0 - f.y) - smoothstep(0.85, 1.0, f.y)) +
                  0.15 * (smoothstep(0.85, 1.0, 1.0 - f.x) - smoothstep(0.85, 1.0, f.x));
    float g = max(0.0, sin(Hash(cell) * 6.2831853 + kn_Time * 2.5));
    float g8 = g * g;
    g8 *= g8;
    g8 *= g8;
    float glint = g8 * g8 * g8;  // g to the 24th
    float spot = smoothstep(0.35, 0.0, length(f - vec2(0.3, 0.3)));
    return vec4(c.rgb * bevel + glint * spot * 0.8, c.a);
}
