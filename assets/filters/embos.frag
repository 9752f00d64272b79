#include "filter.glsl"
#pragma kn_keeps_opaque
// Embossed in grey relief, lit from the top left. _EmbossFull_original_1 (0 … 1.5, the music)
// brings the original colours back into the relief.
uniform float _EmbossFull_original_1;
vec4 Filter(vec2 uv) {
    vec4 c = Sample(uv);
    vec2 d = Px(1.5);
    float relief = Luma(Sample(uv - d).rgb) - Luma(Sample(uv + d).rgb);
    float g = clamp(0.5 + relief * 3.0, 0.0, 1.0);
    vec3 col = mix(vec3(g), c.rgb * g * 1.6, clamp(_EmbossFull_original_1 / 1.5, 0.0, 1.0));
    return vec4(col, c.a);
}
