#include "filter.glsl"
#pragma kn_keeps_opaque
#pragma kn_point_sampled
// A hologram: the picture in cool cyan light that keeps a good part of its own colours, with
// fine scan lines, a slow rolling band, a light flicker, colour fringes and glowing edges. The
// lines and the band only dim the light a little, so the picture stays plain to see.
vec4 Filter(vec2 uv) {
    float t = kn_Time;
    float jitter = (CellNoise(vec2(uv.y * 40.0, t * 6.0)) - 0.5) * 0.003;
    vec2 q = uv + vec2(jitter, 0.0);
    vec2 fringe = Px(2.0) * vec2(1.0, 0.0);
    vec4 c = Sample(q);
    vec3 split = vec3(Sample(q - fringe).r, c.g, Sample(q + fringe).b);
    float l = Luma(split);
    float edge = abs(l - Luma(Sample(q + Px(2.0)).rgb)) * 3.0;
    vec3 light = vec3(0.45, 0.95, 1.0) * (0.1 + 1.05 * l);
    vec3 col = mix(split, light, 0.5) + edge * vec3(0.3, 0.9, 1.0);
    float scan = 0.92 + 0.08 * sin((uv.y - t * 0.08) / Px(1.0).y * 1.2);
    float band = 0.94 + 0.06 * smoothstep(0.0, 0.03, abs(fract(uv.y * 3.0 - t * 0.4) - 0.5));
    float flicker = 0.97 + 0.03 * sin(t * 37.0);
    return vec4(col * scan * band * flicker * 1.08 + vec3(0.0, 0.03, 0.05), c.a);
}
