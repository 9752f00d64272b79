#include "filter.glsl"
#pragma kn_keeps_opaque
// The sixteen-colour card's fixed palette on a pixel grid, lightly dithered.
vec4 Filter(vec2 uv) {
    vec2 cell = Cell(uv, 3.0);
    vec4 c = Sample(cell);
    vec3 v = c.rgb + Bayer(cell / Px(3.0)) * 0.2;
    const float a = 0.667, b = 0.333;
    const vec3 p[16] = vec3[16](vec3(0.0), vec3(0.0, 0.0, a), vec3(0.0, a, 0.0), vec3(0.0, a, a), vec3(a, 0.0, 0.0),
        vec3(a, 0.0, a), vec3(a, b, 0.0), vec3(a), vec3(b), vec3(b, b, 1.0), vec3(b, 1.0, b), vec3(b, 1.0, 1.0),
        vec3(1.0, b, b), vec3(1.0, b, 1.0), vec3(1.0, 1.0, b), vec3(1.0));
    vec3 best = p[0];
    float bestD = 10.0;
    for (int i = 0; i < 16; ++i) {
        float e = distance(v, p[i]);
        if (e < bestD) { bestD = e; best = p[i]; }
    }
    return vec4(best, c.a);
}
