#include "filter.glsl"
#pragma kn_keeps_opaque
// A handheld's four greens on a coarse pixel grid, ordered-dithered.
vec4 Filter(vec2 uv) {
    vec2 cell = Cell(uv, 4.5);
    vec4 c = Sample(cell);
    float l = clamp(Luma(c.rgb) * 1.35 + 0.04 + Bayer(cell / Px(4.5)) * 0.3, 0.0, 0.999);
    const vec3 p[4] = vec3[4](vec3(0.059, 0.220, 0.059), vec3(0.188, 0.384, 0.188), vec3(0.545, 0.675, 0.059),
                              vec3(0.608, 0.737, 0.059));
    return vec4(p[int(l * 4.0)], c.a);
}
