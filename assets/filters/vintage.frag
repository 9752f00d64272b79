#include "filter.glsl"
#pragma kn_pointwise
// An old print: warm sepia-leaning colours, lifted blacks, soft contrast, darker corners and a
// little grain. _ColorFilters_Fade_1 (0 … 0.5, the music) fades it further towards the paper.
uniform float _ColorFilters_Fade_1;
// The tone as one matrix and offset: 55 % of the way to sepia, then contrast 0.82 about grey
// with a warm lift: 0.82 (0.45 c + 0.55 S c) + 0.18 * 0.5 + (0.06, 0.03, -0.02).
const mat3 kSepia = mat3(0.393, 0.349, 0.272, 0.769, 0.686, 0.534, 0.189, 0.168, 0.131);  // columns
const mat3 kTone = 0.82 * (0.45 * mat3(1.0) + 0.55 * kSepia);
const vec3 kLift = vec3(0.09) + vec3(0.06, 0.03, -0.02);
const vec3 kPaper = vec3(0.93, 0.86, 0.72);
vec4 Filter(vec2 uv) {
    vec4 c = Sample(uv);
    // The paper's share f of the toned colour, then the vignette v and the grain g, in one pass:
    // ((T c + L)(1 - f) + P f) v + g = T c ((1 - f) v) + (L (1 - f) + P f) v + g.
    float f = 0.12 + _ColorFilters_Fade_1 * 0.6;
    float v = Vignette(uv, 0.45);
    float g = (CellHash(GrainCell(uv, 1.5)) - 0.5) * 0.05;
    vec3 col = (kTone * c.rgb) * ((1.0 - f) * v) + ((kLift * (1.0 - f) + kPaper * f) * v + g);
    return vec4(col, c.a);
}
