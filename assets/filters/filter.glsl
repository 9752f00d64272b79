#version 300 es
// Shared opening of every colour filter program. A filter program defines
//     vec4 Filter(vec2 uv)
// which answers the filtered colour at uv (texture space of the image's picture, v = 0 at the
// top row); the image's tint and the mask's alpha clip are applied here, after it.
// Sizes are in "reference pixels": a picture is taken as 720 of them wide, whatever its real
// resolution, so a filter looks the same on the full-screen slot and on a small preview.
// Declarations (see the shader cache): `#pragma kn_pointwise` for a program that reads only
// at uv and keeps its alpha; `kn_keeps_opaque` for one whose alpha is the picture's at uv or a
// mean of the alphas it reads (an opaque photo then draws without blending); `kn_point_sampled`
// for one whose taps are so many or so blurred that a photo drawn texel for pixel may be read
// point-sampled (much cheaper on software rasterisers) without it showing.
precision highp float;
// highp: a sampler is lowp unless declared, and a software rasteriser then rounds every texel
// it reads to a 16-bit float and back (a third more work for a photo quad).
uniform highp sampler2D kn_MainTex;
uniform float kn_AlphaClip;
uniform float kn_Time;       // seconds, the engine's clock
uniform vec4 kn_TexelSize;   // 1/w, 1/h, w, h of the picture
uniform float kn_TexelAspect;  // h / w of the picture
in vec2 v_uv;
in vec4 v_color;
out vec4 kn_FragColor;

vec4 Sample(vec2 uv) { return texture(kn_MainTex, uv); }
float Luma(vec3 c) { return dot(c, vec3(0.299, 0.587, 0.114)); }
// Height over width of the picture: multiplies a y distance into x units.
float Aspect() { return kn_TexelAspect; }
// The uv offset of `px` reference pixels along each axis.
vec2 Px(float px) { return vec2(px / 720.0, px / 720.0 / Aspect()); }
// From the picture's centre, in units of its width (a circle here is round on screen).
vec2 Centred(vec2 uv) { return (uv - 0.5) * vec2(1.0, Aspect()); }
vec2 Uncentred(vec2 p) { return p / vec2(1.0, Aspect()) + 0.5; }
float Hash(vec2 p) { return fract(sin(dot(p, vec2(127.1, 311.7))) * 43758.5453); }
// 0 … 1 for a whole-numbered cell, from three integer multiplies: cheaper per pixel than
// Hash() on software rasterisers (no sine), for grain that changes every pixel or so.
float CellHash(vec2 cell) {
    // highp: a fragment stage's integers are mediump (16 bits may be all they get) otherwise.
    highp uvec2 q = uvec2(ivec2(cell));
    highp uint h = q.x * 374761393u + q.y * 668265263u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return float(int(h >> 9)) * (1.0 / 8388608.0);
}
// The cell of `px`-reference-pixel grain that uv falls in.
vec2 GrainCell(vec2 uv, float px) { return floor(uv * (vec2(720.0, 720.0 * Aspect()) / px)); }
float Noise(vec2 p) {
    vec2 i = floor(p), f = fract(p);
    f = f * f * (3.0 - 2.0 * f);
    return mix(mix(Hash(i), Hash(i + vec2(1, 0)), f.x), mix(Hash(i + vec2(0, 1)), Hash(i + vec2(1, 1)), f.x), f.y);
}
// Noise() on a whole-numbered row (y) or column (x): the same values from two hashes, not four.
float NoiseAlongX(float x, float row) {
    float i = floor(x), f = fract(x);
    return mix(Hash(vec2(i, row)), Hash(vec2(i + 1.0, row)), f * f * (3.0 - 2.0 * f));
}
float NoiseAlongY(float column, float y) {
    float i = floor(y), f = fract(y);
    return mix(Hash(vec2(column, i)), Hash(vec2(column, i + 1.0)), f * f * (3.0 - 2.0 * f));
}
// Value noise like Noise(), on CellHash lattice values: a smooth random field of the same kind
// (other values) without a sine, for noise that changes from pixel to pixel. p >= 0.
float CellNoise(vec2 p) {
    vec2 i = floor(p), f = fract(p);
    f = f * f * (3.0 - 2.0 * f);
    return mix(mix(CellHash(i), CellHash(i + vec2(1, 0)), f.x), mix(CellHash(i + vec2(0, 1)), CellHash(i + vec2(1, 1)), f.x), f.y);
}
vec3 HueShift(vec3 c, float turns) {
    // Rotation about the grey axis: keeps the brightness, turns the hue.
    const vec3 k = vec3(0.57735);
    float a = turns * 6.2831853;
    return c * cos(a) + cross(k, c) * sin(a) + k * dot(k, c) * (1.0 - cos(a));
}
float Vignette(vec2 uv, float strength) {
    vec2 d = uv - 0.5;
    return 1.0 - strength * smoothstep(0.2, 0.75, length(d * vec2(1.0, 0.8)) * 1.2);
}
// 4 x 4 ordered dither threshold for a cell, in -0.5 … 0.5.
float Bayer(vec2 cell) {
    ivec2 p = ivec2(mod(cell, 4.0));
    int i = p.x + p.y * 4;
    const float m[16] = float[16](0., 8., 2., 10., 12., 4., 14., 6., 3., 11., 1., 9., 15., 7., 13., 5.);
    return m[i] / 16.0 - 0.5;
}
// The uv of the centre of the mosaic cell around uv, cells `px` reference pixels wide.
vec2 Cell(vec2 uv, float px) {
    vec2 size = Px(px);
    return (floor(uv / size) + 0.5) * size;
}

vec4 Filter(vec2 uv);

// A program that takes a filter stage (see the shader cache) is compiled after this file with
// KN_FILTER_STAGE defined: it calls Filter() itself, so this main is left out.
#pragma kn_filter_stage
#ifndef KN_FILTER_STAGE
void main() {
    vec4 c = Filter(v_uv);
    c = clamp(c, 0.0, 1.0) * v_color;
#ifdef KN_ALPHA_CLIP
    // Only mask shapes are drawn with the alpha test; without a discard the rasteriser can
    // treat an opaque picture as opaque.
    if (c.a <= kn_AlphaClip) discard;
#endif
    kn_FragColor = c;
}
#endif
