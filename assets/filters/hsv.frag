#include "filter.glsl"
#pragma kn_pointwise
// A colour shift: hues turned round the colour wheel, drifting on slowly.
// _ColorHSV_Saturation_1 (0 … 2, the music) makes the colours more vivid.
uniform float _ColorHSV_Saturation_1;
vec4 Filter(vec2 uv) {
    vec4 c = Sample(uv);
    vec3 col = HueShift(c.rgb, 0.15 + kn_Time * 0.05);
    float l = Luma(col);
    col = mix(vec3(l), col, 1.1 + clamp(_ColorHSV_Saturation_1, 0.0, 2.0) * 0.45);
    return vec4(col, c.a);
}
