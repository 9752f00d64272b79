#include "transition.glsl"
#pragma kn_point_sampled
// The picture as a mosaic of square cells `cells` reference pixels wide (1 or less: the picture
// itself), at `fade` opacity.
uniform float cells;
uniform float fade;

void main() {
    vec2 uv = v_uv;
    if (cells > 1.0) {
        float aspect = kn_TexelSize.z > 0.0 ? kn_TexelSize.w / kn_TexelSize.z : 1.0;
        vec2 n = vec2(720.0, 720.0 * aspect) / cells;
        uv = (floor(uv * n) + 0.5) / n;
    }
    Finish(SourceLod(uv), fade);
}
