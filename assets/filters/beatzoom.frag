#include "filter.glsl"
#pragma kn_keeps_opaque
// Zooms into the middle with the beat: FishEyeUV_Size_1 (0 … 0.5, the music) swells the centre
// like a lens pushed forward.
uniform float FishEyeUV_Size_1;
vec4 Filter(vec2 uv) {
    vec2 p = Centred(uv);
    float r = length(p);
    float size = clamp(FishEyeUV_Size_1, 0.0, 0.5);
    float swell = 1.0 - size * (1.0 - smoothstep(0.0, 0.9, r)) * 1.1;
    vec4 c = Sample(Uncentred(p * swell * (1.0 - size * 0.25)));
    return vec4(c.rgb * (1.0 + size * 0.3), c.a);
}
