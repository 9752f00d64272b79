#include "filter.glsl"
#pragma kn_pointwise
// Night vision: amplified green phosphor with scan lines, sensor noise and a dark tube rim.
// _ColorFilters_Fade_1 (0 … 1, the music) turns the gain up.
uniform float _ColorFilters_Fade_1;
vec4 Filter(vec2 uv) {
    vec4 c = Sample(uv);
    float l = Luma(c.rgb);
    l = pow(l, 0.7) * (1.25 + _ColorFilters_Fade_1 * 0.6);
    l += (CellHash(GrainCell(uv, 1.5) + floor(kn_Time * 24.0)) - 0.5) * 0.12;
    l *= 0.88 + 0.12 * sin(uv.y / Px(1.0).y * 1.5);
    vec3 col = vec3(0.15, 1.0, 0.25) * l + vec3(0.0, 0.04, 0.0);
    return vec4(col * Vignette(uv, 0.8), c.a);
}
