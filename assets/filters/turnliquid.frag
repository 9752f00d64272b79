#include "filter.glsl"
#pragma kn_keeps_opaque
// Turned to liquid: the picture flows and ripples like paint on water, with a wet sheen on the
// crests.
vec4 Filter(vec2 uv) {
    float t = kn_Time * 0.8;
    vec2 p = uv * vec2(1.0, Aspect()) * 4.0;
    vec2 w = vec2(sin(p.y * 1.7 + t + sin(p.x * 1.3 - t * 0.7)), cos(p.x * 1.9 - t * 1.1 + cos(p.y * 1.1 + t)));
    vec4 c = Sample(uv + w * 0.025);
    float s = max(0.0, w.x * 0.5 + w.y * 0.5);
    float sheen = s * s * s;
    sheen *= sheen;  // s to the 6th
    return vec4(c.rgb * 1.05 + sheen * 0.35, c.a);
}
