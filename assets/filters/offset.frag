#include "filter.glsl"
#pragma kn_keeps_opaque
#pragma kn_point_sampled
// Offset: the colour channels pulled apart sideways, like a misprint. _LerpUV_Fade_1 (0 … 0.2,
// the music) sets how far.
uniform float _LerpUV_Fade_1;
vec4 Filter(vec2 uv) {
    vec2 o = vec2(clamp(_LerpUV_Fade_1, 0.0, 0.2) * 0.35, 0.0);
    vec4 c = Sample(uv);
    vec3 col = vec3(Sample(uv + o).r, c.g, Sample(uv - o).b);
    return vec4(col, c.a);
}
