#include "filter.glsl"
#pragma kn_pointwise
// The picture as it is.
vec4 Filter(vec2 uv) { return Sample(uv); }
