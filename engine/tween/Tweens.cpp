/*
 * Builds the value animations of opacity, rotation, scale, position and plain floats. A builder
 * fills a TweenDesc with a getter, a setter, the end value and the duration, and passes it to
 * Make, which ties it to its target and adds it to the TweenSystem of the target's engine. The
 * Kill overloads reach the same system through KillOf. Getters and setters of UI elements hold
 * plain references to the component, so they rely on its destruction ending the animation.
 */
#include "engine/tween/Tweens.h"

#include "engine/log/Log.h"
#include "engine/scene/Component.h"
#include "engine/scene/Engine.h"
#include "engine/tween/TweenSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"

namespace kn {
namespace {

// Without an engine the description is dropped and its callbacks are not called. The target is set
// here, so a builder need not set it.
Tween Make(Component& target, TweenDesc desc) {
    Engine* engine = target.engine();
    if (!engine) {
        Log::Error("value animation of '" + target.ToString() + "' not started: it is not in a scene");
        return {};
    }
    desc.target = &target;
    return TweenSystem::Of(*engine).Add(std::move(desc));
}

// Outside a scene this returns 0 and logs nothing, unlike Make.
int KillOf(Component& target, bool complete) {
    Engine* engine = target.engine();
    return engine ? TweenSystem::Of(*engine).KillTarget(target, complete) : 0;
}

}  // namespace

Tween Tweens::Fade(CanvasGroup& group, float alpha, double duration) {
    TweenDesc s;
    s.get = [&group](float* v) { v[0] = group.alpha; };
    s.set = [&group](const float* v) { group.alpha = v[0]; };
    s.end = {alpha};
    s.duration = duration;
    return Make(group, std::move(s));
}

Tween Tweens::Rotate(RectTransform& rect, float degrees, double duration, RotateMode mode) {
    TweenDesc s;
    s.get = [&rect](float* v) { v[0] = rect.localRotation; };
    s.set = [&rect](const float* v) { rect.localRotation = v[0]; };
    s.end = {degrees};
    s.duration = duration;
    // With Fast, a turn from 350° to 10° takes −10° as its start and covers 20°; with
    // FastBeyond360 it runs back through the whole 340°.
    s.shortestAngle = mode == RotateMode::Fast;
    return Make(rect, std::move(s));
}

Tween Tweens::Scale(RectTransform& rect, float scale, double duration) { return Scale(rect, Vec2{scale, scale}, duration); }

Tween Tweens::Scale(RectTransform& rect, Vec2 scale, double duration) {
    TweenDesc s;
    s.components = 2;
    s.get = [&rect](float* v) {
        v[0] = rect.localScale.x;
        v[1] = rect.localScale.y;
    };
    s.set = [&rect](const float* v) { rect.localScale = {v[0], v[1]}; };
    s.end = {scale.x, scale.y};
    s.duration = duration;
    return Make(rect, std::move(s));
}

Tween Tweens::Move(RectTransform& rect, Vec2 position, double duration) {
    TweenDesc s;
    s.components = 2;
    s.get = [&rect](float* v) {
        v[0] = rect.anchoredPosition.x;
        v[1] = rect.anchoredPosition.y;
    };
    s.set = [&rect](const float* v) { rect.anchoredPosition = {v[0], v[1]}; };
    s.end = {position.x, position.y};
    s.duration = duration;
    return Make(rect, std::move(s));
}

Tween Tweens::Float(Component& owner, std::function<float()> get, std::function<void(float)> set, float end,
                    double duration) {
    TweenDesc s;
    // Both callables move into the closures, so whatever they refer to must last as long as the
    // owner.
    s.get = [get = std::move(get)](float* v) { v[0] = get(); };
    s.set = [set = std::move(set)](const float* v) { set(v[0]); };
    s.end = {end};
    s.duration = duration;
    return Make(owner, std::move(s));
}

int Tweens::Kill(CanvasGroup& group, bool complete) { return KillOf(group, complete); }
int Tweens::Kill(RectTransform& rect, bool complete) { return KillOf(rect, complete); }
int Tweens::Kill(Component& owner, bool complete) { return KillOf(owner, complete); }

}  // namespace kn
