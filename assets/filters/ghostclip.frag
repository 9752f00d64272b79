#include "filter.glsl"
#pragma kn_keeps_opaque
#pragma kn_point_sampled
// A ghostly double: pale, cold and washed out, with a translucent copy drifting beside it.
vec4 Filter(vec2 uv) {
    float t = kn_Time;
    vec2 drift = vec2(sin(t * 0.9), cos(t * 0.7)) * 0.035 + vec2(0.03, 0.0);
    vec3 a = Sample(uv).rgb;
    vec3 b = Sample(uv + drift).rgb;
    vec3 col = max(a * 0.75, b * 0.6) + a * 0.15;
    col = mix(vec3(Luma(col)), col, 0.35) * vec3(0.85, 0.95, 1.1) + 0.08;
    return vec4(col, Sample(uv).a);
}
