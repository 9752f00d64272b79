#include "transition.glsl"
// Reveals the image (the incoming picture, or its caption) inside a shape that grows with
// `progress`. `shape` picks the shape, `angle` (degrees) turns the directional ones, `softness`
// is the width of the edge in screen widths, `count` the bands or cells, `invert` 1 reveals
// outside a shape that shrinks instead (the "close" transitions).
// The picture is read at v_uv only and its transparent texels stay transparent (Finish takes
// the coverage off the texel's alpha): texel for pixel, it is point-sampled and drawn over the
// picture's ink only.
#pragma kn_reads_at_uv
uniform float shape;
uniform float angle;
uniform float softness;
uniform float count;
uniform float invert;
// A clip sets all of these once: each draw runs only its own shape's code, with its direction,
// edge and count folded in.
#pragma kn_constant shape invert angle softness count
// Its coverage is known on the CPU for the shapes with a distance edge (RevealCoverage in the
// system: keep the two alike), so the picture is drawn only where it shows.
#pragma kn_coverage reveal

const float PI = 3.14159265;

// Signed distances (negative inside) in width units, shapes of size r about the centre.
float Heart(vec2 p, float r) {
    if (r <= 0.0) return 1.0;  // no heart yet: the scaled distance below would be 0 everywhere
    p /= max(r, 1e-4);
    p.y += 0.55;
    p.x = abs(p.x);
    float d;
    if (p.x + p.y > 1.0) d = length(p - vec2(0.25, 0.75)) - sqrt(2.0) / 4.0;
    else d = sqrt(min(dot(p - vec2(0.0, 1.0), p - vec2(0.0, 1.0)), dot(p - 0.5 * max(p.x + p.y, 0.0), p - 0.5 * max(p.x + p.y, 0.0)))) * sign(p.x - p.y);
    return d * r;
}
float Star(vec2 p, float r) {
    // Five points; inner radius 0.45 of the outer. p is taken onto the arm nearest it in angle
    // (the one it has the largest component along): q = along that arm, across it. Arms at 0,
    // ±72 and ±144 degrees from straight up; folding x onto its positive side leaves three.
    if (r <= 0.0) return 1.0;  // no star yet: its edge below would have no length
    const float n = 5.0;
    float seg = 2.0 * PI / n;
    const vec2 arm1 = vec2(0.951056516, 0.309016994), arm2 = vec2(0.587785252, -0.809016994);
    vec2 m = vec2(abs(p.x), p.y);
    vec2 q = vec2(m.y, m.x);
    float along1 = dot(m, arm1), along2 = dot(m, arm2);
    if (along1 > q.x) q = vec2(along1, abs(dot(m, vec2(arm1.y, -arm1.x))));
    if (along2 > q.x) q = vec2(along2, abs(dot(m, vec2(arm2.y, -arm2.x))));
    vec2 tip = vec2(r, 0.0);
    vec2 valley = 0.45 * r * vec2(cos(seg / 2.0), sin(seg / 2.0));
    vec2 e = valley - tip, w = q - tip;
    vec2 b = w - e * clamp(dot(w, e) / dot(e, e), 0.0, 1.0);
    float s = sign(e.x * w.y - e.y * w.x);
    return length(b) * -s;
}
float Hexagon(vec2 p, float r) {
    const vec3 k = vec3(-0.866025404, 0.5, 0.577350269);
    p = abs(p);
    p -= 2.0 * min(dot(k.xy, p), 0.0) * k.xy;
    p -= vec2(clamp(p.x, -k.z * r, k.z * r), r);
    return length(p) * sign(p.y);
}
float Cross(vec2 p, float r) {
    p = abs(p);
    float arm = r * 0.38;
    vec2 d1 = p - vec2(r, arm), d2 = p - vec2(arm, r);
    float b1 = length(max(d1, 0.0)) + min(max(d1.x, d1.y), 0.0);
    float b2 = length(max(d2, 0.0)) + min(max(d2.x, d2.y), 0.0);
    return min(b1, b2);
}

// 1 inside the revealed part, 0 outside, soft over `softness`.
float Inside(float signedDistance) {
    float s = max(softness, 0.0015);
    return 1.0 - smoothstep(-s * 0.5, s * 0.5, signedDistance);
}

float Reveal(float t) {
    vec2 s = Screen();
    vec2 c = Centred();
    float h = ScreenAspect();
    int k = int(shape + 0.5);
    if (k == 0 || k == 5 || k == 6 || k == 14) {
        // Along a direction: 0 degrees sweeps from the left edge to the right.
        float a = radians(angle);
        vec2 dir = vec2(cos(a), sin(a));
        vec2 p = vec2(c.x, c.y);
        // Distance along dir, 0 at the first corner reached and 1 at the last.
        float extent = abs(dir.x) * 0.5 + abs(dir.y) * h * 0.5;
        float d = (dot(p, dir) + extent) / (2.0 * extent);
        if (k == 5) {  // blinds: every band opens at once
            if (t <= 0.0) return 0.0;
            float across = fract(d * count);
            return Inside((across - t * 1.0001) / count);
        }
        if (k == 6) {  // slices: bands open one after another
            float band = floor(d * count);
            float start = band / count * 0.6;
            float local = clamp((t - start) / 0.4, 0.0, 1.0);
            if (local <= 0.0) return 0.0;
            float across = fract(d * count);
            return Inside((across - local * 1.0001) / count);
        }
        float edge = d;
        if (k == 14) edge += 0.025 * sin(dot(vec2(-dir.y, dir.x), c) * 28.0 + t * 6.0);
        float travel = t * (1.0 + 2.0 * softness) - softness;
        return Inside(edge - travel);
    }
    float far = length(vec2(0.5, 0.5 * h));  // centre to corner
    if (k == 1) return Inside(length(c) - t * (far + softness));
    if (k == 2) {  // box of the screen's shape
        vec2 q = abs(c) / vec2(0.5, 0.5 * h);
        return Inside((max(q.x, q.y) - t * (1.0 + softness * 2.0)) * 0.5);
    }
    if (k == 3) return Inside(abs(c.x) - t * (0.5 + softness));
    if (k == 4) return Inside(abs(c.y) - t * (0.5 * h + softness));
    if (k == 7) {  // dissolve: speckles that grow together
        float n = Noise(s * vec2(1.0, h) * 18.0) * 0.7 + Noise(s * vec2(1.0, h) * 60.0) * 0.3;
        return smoothstep(n - 0.08, n + 0.08, t * 1.16 - 0.08);
    }
    if (k == 8) return Inside(Heart(c, t * far * 2.3));
    if (k == 9) return Inside(Star(c, t * far * 2.35));
    if (k == 10) return Inside((abs(c.x) + abs(c.y)) - t * (0.5 + 0.5 * h + softness));
    if (k == 11) return Inside(Hexagon(c, t * far * 0.97));
    if (k == 12) return Inside(Cross(c, t * far * 1.35));
    if (k == 13) {  // checker: cells flip in a random order
        vec2 cell = floor(s * vec2(count, count * h));
        float start = Hash(cell) * 0.7;
        float local = clamp((t - start) / 0.3, 0.0, 1.0);
        if (local <= 0.0) return 0.0;
        vec2 f = fract(s * vec2(count, count * h)) - 0.5;
        return Inside((max(abs(f.x), abs(f.y)) - local * 0.5001) / count);
    }
    if (k == 15) {  // a page folded back from the bottom-right corner: what lies under the fold
        vec2 p = vec2(s.x, s.y * h);
        vec2 dir = normalize(vec2(-1.0, 0.8));
        float reach = max(max(dot(vec2(-1.0, 0.0), dir), dot(vec2(-1.0, h), dir)), dot(vec2(0.0, h), dir));
        float dist = t * 2.0 * reach * 1.02;
        return step(dot(p - vec2(1.0, 0.0), dir), dist * 0.5);
    }
    return t;
}

void main() {
    float t = clamp(progress, 0.0, 1.0);
    float m = invert > 0.5 ? 1.0 - Reveal(1.0 - t) : Reveal(t);
    vec4 c = Source(v_uv);
    if (int(shape + 0.5) == 15) {
        // The lifted page throws a shadow onto what it uncovers, darkest along the fold.
        vec2 s = Screen();
        float h = ScreenAspect();
        vec2 p = vec2(s.x, s.y * h);
        vec2 dir = normalize(vec2(-1.0, 0.8));
        float reach = max(max(dot(vec2(-1.0, 0.0), dir), dot(vec2(-1.0, h), dir)), dot(vec2(0.0, h), dir));
        float fold = t * reach * 1.02 - dot(p - vec2(1.0, 0.0), dir);
        c.rgb *= mix(0.45, 1.0, smoothstep(0.0, 0.12, fold));
    }
    Finish(c, m);
}
