#include "transition.glsl"
// The back of a page folded over from the bottom-right corner (see the reveal program's fold):
// pale paper, shaded towards the fold, with a soft shadow where it lies on the page below.
void main() {
    float t = clamp(progress, 0.0, 1.0);
    vec2 s = Screen();
    float h = ScreenAspect();
    vec2 p = vec2(s.x, s.y * h);
    vec2 corner = vec2(1.0, 0.0);
    vec2 dir = normalize(vec2(-1.0, 0.8));
    float reach = max(max(dot(vec2(-1.0, 0.0), dir), dot(vec2(-1.0, h), dir)), dot(vec2(0.0, h), dir));
    float dist = t * 2.0 * reach * 1.02;
    float e = dot(p - corner, dir);
    if (e < dist * 0.5 || t <= 0.0) discard;
    // Where this point of the flap came from on the page before it was folded.
    vec2 q = p - 2.0 * (e - dist * 0.5) * dir;
    vec2 outside = max(max(-q, q - vec2(1.0, h)), 0.0);
    float away = length(outside);
    float fromFold = e - dist * 0.5;
    if (away <= 0.0) {
        // Paper: lighter towards the middle of the flap, darker at the fold where it bends.
        float bend = smoothstep(0.0, 0.25, fromFold);
        vec3 paper = mix(vec3(0.70, 0.69, 0.67), vec3(0.96, 0.95, 0.93), bend);
        paper += 0.05 * (1.0 - smoothstep(0.0, 0.5, abs(fromFold - 0.3)));
        Finish(vec4(paper, 1.0), 1.0);
        return;
    }
    // The flap's shadow on the page below, just outside its edge.
    float shadow = 0.45 * (1.0 - smoothstep(0.0, 0.05, away));
    Finish(vec4(0.0, 0.0, 0.0, 1.0), shadow);
}
