#include "filter.glsl"
#pragma kn_keeps_opaque
#pragma kn_point_sampled
// A glitch: horizontal slices jump sideways and the colour channels tear apart, changing a few
// times a second.
vec4 Filter(vec2 uv) {
    float step = floor(kn_Time * 6.0);
    float slice = floor(uv.y * 28.0 + Hash(vec2(step, 9.0)) * 4.0);
    float r = Hash(vec2(slice, step));
    float shift = r > 0.35 ? (Hash(vec2(step, slice + 3.0)) - 0.5) * 0.18 : 0.0;
    vec2 q = uv + vec2(shift, 0.0);
    float split = 0.012 + 0.02 * Hash(vec2(step, 1.0)) + abs(shift) * 0.3;
    vec4 c = Sample(q);
    vec3 col = vec3(Sample(q + vec2(split, 0.0)).r, c.g, Sample(q - vec2(split, 0.0)).b);
    return vec4(col * (r > 0.9 ? 1.25 : 1.0), c.a);
}
