#include "filter.glsl"
#pragma kn_keeps_opaque
#pragma kn_point_sampled
// A roar: the picture shakes and blasts outwards from the middle in hot reds and oranges,
// pulsing like a shout.
vec4 Filter(vec2 uv) {
    float t = kn_Time;
    float pulse = 0.5 + 0.5 * sin(t * 9.0);
    vec2 shake = vec2(NoiseAlongX(t * 15.0, 1.0), NoiseAlongY(2.0, t * 15.0)) - 0.5;
    vec2 d = uv - 0.5 + shake * 0.012;
    vec4 taps = vec4(0.0);
    for (int i = 0; i < 6; ++i) taps += Sample(0.5 + d * (1.0 - float(i) * (0.016 + 0.016 * pulse)));
    taps /= 6.0;
    vec3 sum = taps.rgb;
    float l = Luma(sum);
    vec3 hot = mix(vec3(0.35, 0.0, 0.0), vec3(1.0, 0.55, 0.1), smoothstep(0.1, 0.8, l)) + l * l * l * 0.5;
    return vec4(mix(sum, hot, 0.6) * Vignette(uv, 0.5), taps.a);
}
