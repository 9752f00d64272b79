#include "filter.glsl"
#pragma kn_keeps_opaque
#pragma kn_point_sampled
// Sharpened: edges and fine detail crisped by a strong unsharp mask.
vec4 Filter(vec2 uv) {
    vec4 c = Sample(uv);
    vec2 d = Px(1.0);
    vec3 blur = (Sample(uv + vec2(d.x, 0)).rgb + Sample(uv - vec2(d.x, 0)).rgb + Sample(uv + vec2(0, d.y)).rgb +
                 Sample(uv - vec2(0, d.y)).rgb) * 0.25;
    return vec4(c.rgb + (c.rgb - blur) * 2.5, c.a);
}
