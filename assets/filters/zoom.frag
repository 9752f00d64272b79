#include "filter.glsl"
#pragma kn_keeps_opaque
#pragma kn_point_sampled
// A zoom burst: magnified and streaked outwards from the middle, as if the lens zoomed
// during the exposure; the centre stays sharp.
vec4 Filter(vec2 uv) {
    vec2 d = uv - 0.5;
    vec4 sum = vec4(0.0);
    for (int i = 0; i < 8; ++i) {
        float s = 0.85 - float(i) * 0.012 * length(d) * 4.0;
        sum += Sample(0.5 + d * s);
    }
    return sum / 8.0;
}
