#pragma once
// Easing curves: pure functions from normalised time 0 … 1 to progress (0 at 0, 1 at 1; the
// "back" curves overshoot in between). Named as clips and tweens write them: "linear",
// "step" (holds the start value until the end), "inQuad", "outQuad", "inOutQuad", the same for
// Cubic, Quart, Sine and Expo, "inBack", "outBack", "inOutBack", "outBounce".
#include <optional>
#include <string_view>

namespace kn {

enum class Ease {
    Linear, Step,
    InQuad, OutQuad, InOutQuad,
    InCubic, OutCubic, InOutCubic,
    InQuart, OutQuart, InOutQuart,
    InSine, OutSine, InOutSine,
    InExpo, OutExpo, InOutExpo,
    InBack, OutBack, InOutBack,
    OutBounce,
};

// t is clamped to 0 … 1 first.
float Evaluate(Ease ease, float t);
// The curve of that name (exact spelling), or none.
std::optional<Ease> EaseByName(std::string_view name);

}  // namespace kn
