#include "filter.glsl"
#pragma kn_keeps_opaque
// A fisheye lens: the middle swells, the edges bend round and darken towards the rim.
vec4 Filter(vec2 uv) {
    vec2 p = Centred(uv);
    float r = length(p);
    float rim = length(vec2(0.5, 0.5 * Aspect()));
    float bent = rim * pow(r / rim, 1.7) * 1.15;
    vec2 q = r > 0.0 ? p * (bent / r) : p;
    vec4 c = Sample(Uncentred(q));
    return vec4(c.rgb * (1.0 - 0.5 * smoothstep(0.6, 1.0, r / rim)), c.a);
}
