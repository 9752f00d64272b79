#include "filter.glsl"
#pragma kn_keeps_opaque
#pragma kn_point_sampled
// Smoothed: a soft-focus blur with a gentle glow, as a beauty filter does to skin.
vec4 Filter(vec2 uv) {
    vec4 c = Sample(uv);
    vec3 sum = c.rgb * 0.2;
    for (int i = 0; i < 8; ++i) {
        float a = float(i) * 0.785398 + 0.39;
        sum += Sample(uv + vec2(cos(a), sin(a)) * Px(3.5)).rgb * 0.1;
    }
    vec3 col = mix(sum, max(sum, c.rgb), 0.3);
    return vec4((col + 0.17 * (sqrt(col) - col)) * 1.04, c.a);
}
