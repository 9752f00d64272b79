#pragma once
// A handle to a value animation (made by the functions of Tweens.h). Settings are chained right
// after creation, before its first advance:
//
//   Tweens::Fade(*group, 1.0f, 0.3f).SetEase(Ease::Linear).OnComplete([] { ... });
//
// It reads empty once the animation has finished, was killed or lost its target. Cheap to copy;
// copies name the same animation. Main thread only.
#include <cstdint>
#include <functional>

#include "engine/tween/Ease.h"

namespace kn {

class TweenSystem;

// How passes repeat: from the start value each pass, back and forth (odd passes run
// backwards), or on from where the last pass ended (each pass adds end − start).
enum class LoopType { Restart, Yoyo, Incremental };

class Tween {
public:
    Tween() = default;
    Tween(TweenSystem* system, uint64_t id) : system_(system), id_(id) {}

    bool IsActive() const;
    explicit operator bool() const { return IsActive(); }

    Tween& SetEase(Ease ease);  // default Ease::OutQuad
    // Number of passes (1 by default); −1 repeats without end, 0 counts as 1.
    Tween& SetLoops(int loops, LoopType type = LoopType::Restart);
    // After the last pass (never for an endless one), after its end value was set.
    Tween& OnComplete(std::function<void()> callback);
    // After every pass, the last one included, before OnComplete.
    Tween& OnStepComplete(std::function<void()> callback);
    // An explicit start value (components in the animation's order) instead of the value the
    // target has when the animation first advances.
    Tween& From(float a, float b = 0, float c = 0, float d = 0);

    // Ends it now; with `complete`, the end value of the last pass is set and OnComplete runs.
    void Kill(bool complete = false);
    int CompletedLoops() const;
    uint64_t id() const { return id_; }

private:
    TweenSystem* system_ = nullptr;
    uint64_t id_ = 0;
};

}  // namespace kn
