#include "filter.glsl"
#pragma kn_pointwise
// Holographic foil: a rainbow sheen that shifts across the picture with its brightness and
// drifts over time, laid over the colours.
vec4 Filter(vec2 uv) {
    vec4 c = Sample(uv);
    float l = Luma(c.rgb);
    float phase = uv.x * 1.2 + uv.y * 0.8 + l * 1.5 + kn_Time * 0.15;
    vec3 rainbow = 0.5 + 0.5 * cos(6.2831853 * (phase + vec3(0.0, 0.33, 0.67)));
    vec3 col = mix(c.rgb, rainbow * (0.35 + l), 0.45);
    float l2 = l * l;
    return vec4(col + l2 * l2 * 0.3, c.a);
}
