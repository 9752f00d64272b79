#include "filter.glsl"
#pragma kn_keeps_opaque
// Turned to gold: the picture cast in polished gold, its shading kept, with a gleam passing.
vec4 Filter(vec2 uv) {
    vec4 c = Sample(uv);
    float l = Luma(c.rgb);
    float relief = Luma(Sample(uv - Px(1.5)).rgb) - Luma(Sample(uv + Px(1.5)).rgb);
    l = clamp(l + relief * 1.5, 0.0, 1.0);
    vec3 gold = mix(vec3(0.25, 0.13, 0.02), vec3(0.83, 0.62, 0.21), smoothstep(0.0, 0.6, l));
    gold = mix(gold, vec3(1.0, 0.95, 0.7), smoothstep(0.6, 1.0, l));
    float x = uv.x - uv.y * 0.5 - fract(kn_Time * 0.25) * 2.0 + 0.75;
    return vec4(gold + exp(-x * x * 80.0) * 0.35, c.a);
}
