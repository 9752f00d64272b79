#include "filter.glsl"
#pragma kn_pointwise
// Plasma: flowing bands of electric colour lit by the picture's own light and shade.
vec4 Filter(vec2 uv) {
    vec4 c = Sample(uv);
    float t = kn_Time * 0.7;
    vec2 p = uv * vec2(1.0, Aspect()) * 6.0;
    float v = sin(p.x + t) + sin(p.y * 0.8 + t * 1.3) + sin((p.x + p.y) * 0.6 + t * 0.7) + sin((p.x - p.y) * 0.9 - t);
    vec3 plasma = 0.5 + 0.5 * cos(3.14159 * v * 0.5 + vec3(0.0, 2.1, 4.2));
    float l = Luma(c.rgb);
    vec3 col = mix(plasma * (0.25 + l * 1.2), c.rgb, 0.25);
    return vec4(col, c.a);
}
