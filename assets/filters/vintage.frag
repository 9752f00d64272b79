#include "filter.glsl"
#pragma kn_pointwise
// An old print: warm sepia-leaning colours, lifted blacks, soft contrast, darker corners and a
// little grain. _ColorFilters_Fade_1 (0 … 0.5, the music) fades it further towards the paper.
uniform float _ColorFilters_Fade_1;
vec4 Filter(vec2 uv) {
    vec4 c = Sample(uv);
    vec3 sepia = vec3(dot(c.rgb, vec3(0.393, 0.769, 0.189)), dot(c.rgb, vec3(0.349, 0.686, 0.168)),
                      dot(c.rgb, vec3(0.272, 0.534, 0.131)));
    vec3 col = mix(c.rgb, sepia, 0.55);
    col = mix(vec3(0.5), col, 0.82) + vec3(0.06, 0.03, -0.02);  // softer, warmer
    col = mix(col, vec3(0.93, 0.86, 0.72), 0.12 + _ColorFilters_Fade_1 * 0.6);
    col *= Vignette(uv, 0.45);
    col += (CellHash(GrainCell(uv, 1.5)) - 0.5) * 0.05;
    return vec4(col, c.a);
}
