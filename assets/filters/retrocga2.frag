#include "filter.glsl"
#pragma kn_keeps_opaque
// The four-colour card's bright palette 0: black, green, red, yellow; dithered pixels.
vec4 Filter(vec2 uv) {
    vec2 cell = Cell(uv, 4.0);
    vec4 c = Sample(cell);
    vec3 v = c.rgb * 1.3 + 0.05 + Bayer(cell / Px(4.0)) * 0.35;
    const vec3 p[4] = vec3[4](vec3(0.0), vec3(0.333, 1.0, 0.333), vec3(1.0, 0.333, 0.333), vec3(1.0, 1.0, 0.333));
    vec3 best = p[0];
    float bestD = 10.0;
    for (int i = 0; i < 4; ++i) {
        float e = distance(v, p[i]);
        if (e < bestD) { bestD = e; best = p[i]; }
    }
    return vec4(best, c.a);
}
