#include "filter.glsl"
#pragma kn_keeps_opaque
// Infinite: the picture framed inside itself again and again, the frames zooming in for ever.
vec4 Filter(vec2 uv) {
    vec2 p = uv - 0.5;
    float z = exp2(-fract(kn_Time * 0.25));  // one halving every four seconds, seamless
    p *= z;
    float shade = 1.0;
    for (int i = 0; i < 6; ++i) {
        if (max(abs(p.x), abs(p.y)) >= 0.25) break;
        p *= 2.0;
        shade *= 0.92;
    }
    vec2 q = p + 0.5;
    float frame = max(abs(p.x), abs(p.y));
    float border = smoothstep(0.235, 0.25, frame) * (1.0 - smoothstep(0.25, 0.26, frame));
    return vec4(Sample(q).rgb * shade + border * 0.6, Sample(uv).a);
}
