#pragma once
// Easing curves: pure functions of normalised time t in [0, 1] that give 0 at 0 and 1 at 1
// (Back and Elastic overshoot in between). Out-quad is the default of value animations.
#include <optional>
#include <string_view>

namespace kn {

enum class Ease {
    Linear,
    InSine, OutSine, InOutSine,
    InQuad, OutQuad, InOutQuad,
    InCubic, OutCubic, InOutCubic,
    InQuart, OutQuart, InOutQuart,
    InExpo, OutExpo, InOutExpo,
    InBack, OutBack, InOutBack,
    InElastic, OutElastic, InOutElastic,
    InBounce, OutBounce, InOutBounce,
};

float Evaluate(Ease ease, float t);
// By its name as written above ("OutQuad", "Linear"); case-sensitive; none for another text.
std::optional<Ease> EaseFromName(std::string_view name);

}  // namespace kn
