#version 300 es
// Shared opening of the transition programs. Images drawn with them are full-screen slots and
// layers; a program works in screen space, whatever part of its picture an image shows:
//   Screen()        0 … 1 across the camera image, y up
//   ScreenAspect()  height over width of the camera image
//   Centred()       from the screen's centre, in units of its width (a circle is round on screen)
// `progress` runs 0 → 1 over the transition; the clips animate it.
// The picture's colour comes through Source()/SourceLod(): the texel itself, or, when the
// shader cache composes the program with a colour filter's stage (KN_FILTER_STAGE defined, the
// filter's file compiled first), the filtered texel, so a slot keeps its filter while a
// transition plays, in the same single pass. Hash and Noise and the built-ins then come from
// the filter's opening.
#pragma kn_filtered_source
precision highp float;
#ifndef KN_FILTER_STAGE
uniform highp sampler2D kn_MainTex;  // lowp unless declared: see the filters' opening
uniform float kn_AlphaClip;
uniform vec4 kn_TexelSize;   // 1/w, 1/h, w, h of the picture
in vec2 v_uv;
in vec4 v_color;
out vec4 kn_FragColor;
#endif
uniform highp vec4 kn_View;  // the quad stage's pixels → clip mapping; its sign says flipped
uniform float progress;

vec2 Screen() {
    vec2 s = gl_FragCoord.xy * abs(kn_View.xy) * 0.5;
    // Offscreen targets are drawn flipped (row 0 is the top of the picture).
    if (kn_View.y < 0.0) s.y = 1.0 - s.y;
    return s;
}
float ScreenAspect() { return abs(kn_View.x) / abs(kn_View.y); }
vec2 Centred() { return (Screen() - 0.5) * vec2(1.0, ScreenAspect()); }
#ifdef KN_FILTER_STAGE
vec4 Source(vec2 uv) { return clamp(Filter(uv), 0.0, 1.0); }
vec4 SourceLod(vec2 uv) { return clamp(Filter(uv), 0.0, 1.0); }
#else
vec4 Source(vec2 uv) { return texture(kn_MainTex, uv); }
vec4 SourceLod(vec2 uv) { return textureLod(kn_MainTex, uv, 0.0); }
float Hash(vec2 p) { return fract(sin(dot(p, vec2(127.1, 311.7))) * 43758.5453); }
float Noise(vec2 p) {
    vec2 i = floor(p), f = fract(p);
    f = f * f * (3.0 - 2.0 * f);
    return mix(mix(Hash(i), Hash(i + vec2(1, 0)), f.x), mix(Hash(i + vec2(0, 1)), Hash(i + vec2(1, 1)), f.x), f.y);
}
#endif
// The image's own colour, tinted, with `coverage` as extra opacity; masks clip on the result.
void Finish(vec4 c, float coverage) {
    c *= v_color;
    c.a *= clamp(coverage, 0.0, 1.0);
#ifdef KN_ALPHA_CLIP
    if (c.a <= kn_AlphaClip) discard;  // mask shapes only
#endif
    kn_FragColor = c;
}
