#include "filter.glsl"
#pragma kn_keeps_opaque
// A home computer's sixteen colours on wide pixels (twice as wide as tall), dithered.
vec3 Nearest(vec3 c) {
    const vec3 p[16] = vec3[16](vec3(0.0), vec3(1.0), vec3(0.408, 0.216, 0.169), vec3(0.439, 0.643, 0.698),
        vec3(0.435, 0.239, 0.525), vec3(0.345, 0.553, 0.263), vec3(0.208, 0.157, 0.475), vec3(0.722, 0.780, 0.435),
        vec3(0.435, 0.310, 0.145), vec3(0.263, 0.224, 0.0), vec3(0.604, 0.404, 0.349), vec3(0.267),
        vec3(0.424), vec3(0.604, 0.824, 0.518), vec3(0.424, 0.369, 0.710), vec3(0.584));
    vec3 best = p[0];
    float bestD = 10.0;
    for (int i = 0; i < 16; ++i) {
        vec3 d = (c - p[i]) * vec3(0.8, 1.0, 0.6);
        float e = dot(d, d);
        if (e < bestD) { bestD = e; best = p[i]; }
    }
    return best;
}
vec4 Filter(vec2 uv) {
    vec2 size = Px(6.0) * vec2(2.0, 1.0);
    vec2 cellIndex = floor(uv / size);
    vec4 c = Sample((cellIndex + 0.5) * size);
    return vec4(Nearest(c.rgb + Bayer(cellIndex) * 0.18), c.a);
}
