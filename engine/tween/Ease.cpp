/*
 * Computes easing curves and looks them up by name. Each family has one base formula, the in form
 * or, for elastic and bounce, the out form; InFrom and InOutFrom derive the others by mirroring
 * it. Evaluate handles both ends itself, so the formulas see only values strictly between 0 and 1.
 */
#include "engine/tween/Ease.h"

#include <array>
#include <cmath>
#include <numbers>
#include <utility>

namespace kn {
namespace {

constexpr float kPi = std::numbers::pi_v<float>;
// Sets how far the Back curves overshoot: InBack dips to about -0.1 and stays below 0 until t is
// about 0.63.
constexpr float kBack = 1.70158f;

// Four parabolas that meet at 1, with low points at 0, 0.75, 0.9375 and 0.984375. At t = 2/d, for
// example, the second gives 0.25 + 0.75 = 1, where the third takes over.
float OutBounce(float t) {
    constexpr float n = 7.5625f, d = 2.75f;
    if (t < 1.0f / d) return n * t * t;
    if (t < 2.0f / d) {
        t -= 1.5f / d;
        return n * t * t + 0.75f;
    }
    if (t < 2.5f / d) {
        t -= 2.25f / d;
        return n * t * t + 0.9375f;
    }
    t -= 2.625f / d;
    return n * t * t + 0.984375f;
}

float OutElastic(float t) {
    // The ends are pinned because the formula would give about 1.0005 at t = 1.
    if (t <= 0.0f || t >= 1.0f) return t <= 0.0f ? 0.0f : 1.0f;
    return std::pow(2.0f, -10.0f * t) * std::sin((t * 10.0f - 0.75f) * (2.0f * kPi / 3.0f)) + 1.0f;
}

// In and in-out forms from the out form (or the reverse) by symmetry.
template <class F>
float InFrom(F out, float t) { return 1.0f - out(1.0f - t); }
template <class F>
float InOutFrom(F in, float t) {
    // The first half plays the curve at double speed and half height, the second its mirror image.
    // With a square curve, t = 0.75 gives 1 - 0.25 * 0.5 = 0.875.
    return t < 0.5f ? in(2.0f * t) * 0.5f : 1.0f - in(2.0f - 2.0f * t) * 0.5f;
}

float InPow(float t, int n) { return std::pow(t, static_cast<float>(n)); }
float InExpo(float t) { return t <= 0.0f ? 0.0f : std::pow(2.0f, 10.0f * t - 10.0f); }
float InBack(float t) { return t * t * ((kBack + 1.0f) * t - kBack); }
float InSine(float t) { return 1.0f - std::cos(t * kPi / 2.0f); }

// A new curve needs a row here, a larger array size and a case in Evaluate; without the case it
// would play as linear.
constexpr std::array<std::pair<std::string_view, Ease>, 25> kNames{{
    {"Linear", Ease::Linear},       {"InSine", Ease::InSine},         {"OutSine", Ease::OutSine},
    {"InOutSine", Ease::InOutSine}, {"InQuad", Ease::InQuad},         {"OutQuad", Ease::OutQuad},
    {"InOutQuad", Ease::InOutQuad}, {"InCubic", Ease::InCubic},       {"OutCubic", Ease::OutCubic},
    {"InOutCubic", Ease::InOutCubic}, {"InQuart", Ease::InQuart},     {"OutQuart", Ease::OutQuart},
    {"InOutQuart", Ease::InOutQuart}, {"InExpo", Ease::InExpo},       {"OutExpo", Ease::OutExpo},
    {"InOutExpo", Ease::InOutExpo}, {"InBack", Ease::InBack},         {"OutBack", Ease::OutBack},
    {"InOutBack", Ease::InOutBack}, {"InElastic", Ease::InElastic},   {"OutElastic", Ease::OutElastic},
    {"InOutElastic", Ease::InOutElastic}, {"InBounce", Ease::InBounce}, {"OutBounce", Ease::OutBounce},
    {"InOutBounce", Ease::InOutBounce},
}};

}  // namespace

float Evaluate(Ease ease, float t) {
    if (t <= 0.0f) return 0.0f;
    if (t >= 1.0f) return 1.0f;
    // Binds the exponent, so that InPow fits the one-argument curves the helpers take.
    auto pow = [](int n) { return [n](float x) { return InPow(x, n); }; };
    switch (ease) {
        case Ease::Linear: return t;
        case Ease::InSine: return InSine(t);
        case Ease::OutSine: return InFrom(InSine, t);
        case Ease::InOutSine: return InOutFrom(InSine, t);
        case Ease::InQuad: return t * t;
        // This is 1 - (1 - t)² multiplied out.
        case Ease::OutQuad: return t * (2.0f - t);
        case Ease::InOutQuad: return InOutFrom(pow(2), t);
        case Ease::InCubic: return t * t * t;
        case Ease::OutCubic: return InFrom(pow(3), t);
        case Ease::InOutCubic: return InOutFrom(pow(3), t);
        case Ease::InQuart: return InPow(t, 4);
        case Ease::OutQuart: return InFrom(pow(4), t);
        case Ease::InOutQuart: return InOutFrom(pow(4), t);
        case Ease::InExpo: return InExpo(t);
        case Ease::OutExpo: return InFrom(InExpo, t);
        case Ease::InOutExpo: return InOutFrom(InExpo, t);
        case Ease::InBack: return InBack(t);
        case Ease::OutBack: return InFrom(InBack, t);
        case Ease::InOutBack: return InOutFrom(InBack, t);
        case Ease::InElastic: return InFrom(OutElastic, t);
        case Ease::OutElastic: return OutElastic(t);
        // InOutFrom expects an in form, so the out form is mirrored first.
        case Ease::InOutElastic: return InOutFrom([](float x) { return InFrom(OutElastic, x); }, t);
        case Ease::InBounce: return InFrom(OutBounce, t);
        case Ease::OutBounce: return OutBounce(t);
        case Ease::InOutBounce: return InOutFrom([](float x) { return InFrom(OutBounce, x); }, t);
    }
    return t;
}

std::optional<Ease> EaseFromName(std::string_view name) {
    for (const auto& [n, e] : kNames)
        if (n == name) return e;
    return std::nullopt;
}

}  // namespace kn
