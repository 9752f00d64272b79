#include "transition.glsl"
#pragma kn_point_sampled
// A wide blur has nothing fine left to show: at 12 reference pixels and more it is drawn at half
// the resolution (a third from 18, a quarter from 24) and magnified.
#pragma kn_reduce radius 6
// The picture blurred by `radius` reference pixels (a picture is 720 of them wide), at `fade`
// opacity: the blur transition blurs the outgoing picture away and the incoming one in.
uniform float radius;
uniform float fade;

void main() {
    vec2 px = vec2(1.0 / 720.0, kn_TexelSize.z > 0.0 ? kn_TexelSize.z / kn_TexelSize.w / 720.0 : 1.0 / 720.0);
    vec2 reach = px * radius;
    vec4 sum = Source(v_uv) * 0.16;
    // A disc of taps on a golden-angle spiral, so the taps do not line up. Through a filter
    // stage every tap runs the filter: half the taps keep such frames affordable.
#ifdef KN_FILTER_STAGE
    const int taps = 8;
#else
    const int taps = 16;
#endif
    const float golden = 2.39996323;
    float weight = 0.16;
    for (int i = 0; i < taps; ++i) {
        float fi = float(i);
        float r = sqrt((fi + 0.5) / float(taps));
        float a = fi * golden;
        vec2 o = vec2(cos(a), sin(a)) * r * reach;
        float w = 1.0 - r * 0.5;
        sum += Source(v_uv + o) * w;
        weight += w;
    }
    Finish(sum / weight, fade);
}
