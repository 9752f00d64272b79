#include "filter.glsl"
#pragma kn_keeps_opaque
#pragma kn_point_sampled
// Turned to metal: brushed steel, cool grey with raised edges and a bright reflection band.
vec4 Filter(vec2 uv) {
    vec4 c = Sample(uv);
    float l = Luma(c.rgb);
    float relief = Luma(Sample(uv - Px(2.0)).rgb) - Luma(Sample(uv + Px(2.0)).rgb);
    float brushed = (CellNoise(vec2(uv.x * 6.0, uv.y / Px(1.0).y * 0.5)) - 0.5) * 0.08;
    float v = clamp(0.25 + l * 0.6 + relief * 2.5 + brushed, 0.0, 1.0);
    float reflection = 0.25 * smoothstep(0.15, 0.0, abs(uv.y - 0.35 - 0.2 * sin(uv.x * 3.0 + kn_Time * 0.5)));
    return vec4(vec3(v) * vec3(0.9, 0.95, 1.05) + reflection, c.a);
}
