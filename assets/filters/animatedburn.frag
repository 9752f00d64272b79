#include "filter.glsl"
#pragma kn_pointwise
// Burning: patches of the picture char away to embers and grow back, with glowing edges where
// the fire eats in. About a fifth of the picture is burnt at any time.
vec4 Filter(vec2 uv) {
    vec4 c = Sample(uv);
    vec2 p = uv * vec2(1.0, Aspect()) * 5.0;
    float n = Noise(p) * 0.6 + Noise(p * 2.3 + 7.0) * 0.3 + Noise(p * 5.1) * 0.1;
    float level = 0.6 + 0.06 * sin(kn_Time * 0.8);
    float burnt = smoothstep(level - 0.02, level + 0.02, n);
    float edge = smoothstep(0.06, 0.0, abs(n - level - 0.03));
    vec3 ash = vec3(0.08, 0.05, 0.04) + CellNoise(p * 9.0) * 0.06;
    vec3 glow = mix(vec3(1.0, 0.25, 0.0), vec3(1.0, 0.85, 0.3), edge);
    vec3 col = mix(c.rgb, ash, burnt) + glow * edge * 1.2;
    return vec4(col * (1.0 - 0.25 * burnt * edge), c.a);
}
