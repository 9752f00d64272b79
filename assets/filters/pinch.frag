#include "filter.glsl"
// Pinched towards the middle: inside the circle the picture is drawn in, as if sucked to a point.
vec4 Filter(vec2 uv) {
    vec2 p = Centred(uv);
    float r = length(p);
    const float radius = 0.5;
    if (r < radius && r > 0.0) {
        float s = pow(r / radius, 0.45) * radius;
        p *= mix(s / r, 1.0, smoothstep(0.6, 1.0, r / radius));
    }
    return Sample(Uncentred(p));
}
