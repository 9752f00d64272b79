#include "filter.glsl"
// A hologram: cyan light with rolling scan lines, a flicker, colour fringes and glowing edges.
vec4 Filter(vec2 uv) {
    float t = kn_Time;
    float jitter = (Noise(vec2(uv.y * 40.0, t * 6.0)) - 0.5) * 0.006;
    vec2 q = uv + vec2(jitter, 0.0);
    vec2 fringe = Px(3.0) * vec2(1.0, 0.0);
    float l = Luma(Sample(q).rgb);
    float edge = abs(l - Luma(Sample(q + Px(2.0)).rgb)) * 4.0;
    vec3 col = vec3(Luma(Sample(q - fringe).rgb) * 0.25, l * 0.85, Luma(Sample(q + fringe).rgb)) + edge * vec3(0.4, 1.0, 1.0);
    float scan = 0.75 + 0.25 * sin((uv.y - t * 0.08) / Px(1.0).y * 1.2);
    float band = 0.85 + 0.15 * smoothstep(0.0, 0.02, abs(fract(uv.y * 3.0 - t * 0.4) - 0.5));
    float flicker = 0.92 + 0.08 * sin(t * 37.0);
    return vec4((col * scan * band * flicker + vec3(0.0, 0.06, 0.1)) * 1.2, Sample(uv).a);
}
