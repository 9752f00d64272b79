#pragma once
// Value animations of UI elements and of any float, each tied to its target: the target's
// destruction ends it. Made in an engine's TweenSystem (the target's engine, or the running one
// for plain values). Each returns an empty Tween, logged, when there is no engine to run it.
#include <functional>

#include "engine/render/Affine2D.h"
#include "engine/tween/Tween.h"

namespace kn {

class CanvasGroup;
class RectTransform;
class Component;

// How a rotation reaches its end angle: the short way round (the default), or through the
// whole difference, also beyond 360° (−720 turns twice).
enum class RotateMode { Fast, FastBeyond360 };

class Tweens {
public:
    // The group's opacity to `alpha`.
    static Tween Fade(CanvasGroup& group, float alpha, double duration);
    // The element's rotation about z to `degrees`.
    static Tween Rotate(RectTransform& rect, float degrees, double duration, RotateMode mode = RotateMode::Fast);
    // The element's scale, both axes, to `scale` (uniform) or to (x, y).
    static Tween Scale(RectTransform& rect, float scale, double duration);
    static Tween Scale(RectTransform& rect, Vec2 scale, double duration);
    // The element's anchored position to `position`.
    static Tween Move(RectTransform& rect, Vec2 position, double duration);
    // Any float, through a getter and a setter that stay valid while `owner` lives.
    static Tween Float(Component& owner, std::function<float()> get, std::function<void(float)> set,
                       float end, double duration);

    // Ends every animation of that target; returns how many.
    static int Kill(CanvasGroup& group, bool complete = false);
    static int Kill(RectTransform& rect, bool complete = false);
    static int Kill(Component& owner, bool complete = false);
};

}  // namespace kn
