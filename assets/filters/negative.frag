#include "filter.glsl"
#pragma kn_pointwise
// A photographic negative: every channel inverted, alpha kept.
vec4 Filter(vec2 uv) {
    vec4 c = Sample(uv);
    return vec4(1.0 - c.rgb, c.a);
}
