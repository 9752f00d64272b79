/*
 * Turns normalised time into eased progress and finds a curve by its written name. Evaluate clamps
 * the time, then picks one closed formula per Ease value, handing the bounce to a helper.
 * EaseByName is a separate lookup whose result callers can pass to Evaluate. Nothing keeps state
 * between calls.
 */
#include "engine/animation/Easing.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace kn {
namespace {

constexpr float kPi = 3.14159265358979f;
constexpr float kBack = 1.70158f;

// Four parabolas of the same steepness, each shifted to its own centre. Because n equals d
// squared, neighbouring arcs meet at 1: at t = 2/d the second gives 0.25 + 0.75 and the third
// 0.0625 + 0.9375. The comma operator shifts t before the square is taken.
float Bounce(float t) {
    constexpr float n = 7.5625f, d = 2.75f;
    if (t < 1.0f / d) return n * t * t;
    if (t < 2.0f / d) return t -= 1.5f / d, n * t * t + 0.75f;
    if (t < 2.5f / d) return t -= 2.25f / d, n * t * t + 0.9375f;
    return t -= 2.625f / d, n * t * t + 0.984375f;
}

}  // namespace

float Evaluate(Ease ease, float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    // Time left until the end; the Out curves are the In curves mirrored through it.
    const float u = 1.0f - t;
    switch (ease) {
    case Ease::Linear: return t;
    case Ease::Step: return t >= 1.0f ? 1.0f : 0.0f;
    case Ease::InQuad: return t * t;
    case Ease::OutQuad: return 1.0f - u * u;
    case Ease::InOutQuad: return t < 0.5f ? 2 * t * t : 1.0f - 2 * u * u;
    case Ease::InCubic: return t * t * t;
    case Ease::OutCubic: return 1.0f - u * u * u;
    // The factor 4 brings each half to 0.5 at t = 0.5, so the two join without a jump; the
    // quadratic and quartic curves use 2 and 8 likewise.
    case Ease::InOutCubic: return t < 0.5f ? 4 * t * t * t : 1.0f - 4 * u * u * u;
    case Ease::InQuart: return t * t * t * t;
    case Ease::OutQuart: return 1.0f - u * u * u * u;
    case Ease::InOutQuart: return t < 0.5f ? 8 * t * t * t * t : 1.0f - 8 * u * u * u * u;
    case Ease::InSine: return 1.0f - std::cos(t * kPi / 2);
    case Ease::OutSine: return std::sin(t * kPi / 2);
    case Ease::InOutSine: return 0.5f - 0.5f * std::cos(t * kPi);
    // The power alone would give 2^-10, about 0.001, at time 0, so the exact endpoint is returned
    // separately.
    case Ease::InExpo: return t <= 0.0f ? 0.0f : std::pow(2.0f, 10.0f * t - 10.0f);
    case Ease::OutExpo: return t >= 1.0f ? 1.0f : 1.0f - std::pow(2.0f, -10.0f * t);
    case Ease::InOutExpo:
        if (t <= 0.0f || t >= 1.0f) return t;
        return t < 0.5f ? std::pow(2.0f, 20.0f * t - 10.0f) / 2 : (2.0f - std::pow(2.0f, -20.0f * t + 10.0f)) / 2;
    // Dips below 0 before rising: at t = 0.5 it gives about -0.088, and OutBack mirrors that to
    // about 1.088.
    case Ease::InBack: return (kBack + 1) * t * t * t - kBack * t * t;
    case Ease::OutBack: return 1.0f + (kBack + 1) * -u * u * u + kBack * u * u;
    case Ease::InOutBack: {
        constexpr float c = kBack * 1.525f;
        return t < 0.5f ? (std::pow(2 * t, 2.0f) * ((c + 1) * 2 * t - c)) / 2
                        : (std::pow(2 * t - 2, 2.0f) * ((c + 1) * (t * 2 - 2) + c) + 2) / 2;
    }
    case Ease::OutBounce: return Bounce(t);
    }
    // Reached only by a value outside the enumerators, which then acts as linear.
    return t;
}

std::optional<Ease> EaseByName(std::string_view name) {
    // A new curve needs an entry here as well as a case in Evaluate, or its name is not found.
    static constexpr std::pair<std::string_view, Ease> kNames[] = {
        {"linear", Ease::Linear},       {"step", Ease::Step},           {"inQuad", Ease::InQuad},
        {"outQuad", Ease::OutQuad},     {"inOutQuad", Ease::InOutQuad}, {"inCubic", Ease::InCubic},
        {"outCubic", Ease::OutCubic},   {"inOutCubic", Ease::InOutCubic}, {"inQuart", Ease::InQuart},
        {"outQuart", Ease::OutQuart},   {"inOutQuart", Ease::InOutQuart}, {"inSine", Ease::InSine},
        {"outSine", Ease::OutSine},     {"inOutSine", Ease::InOutSine}, {"inExpo", Ease::InExpo},
        {"outExpo", Ease::OutExpo},     {"inOutExpo", Ease::InOutExpo}, {"inBack", Ease::InBack},
        {"outBack", Ease::OutBack},     {"inOutBack", Ease::InOutBack}, {"outBounce", Ease::OutBounce},
    };
    for (const auto& [n, e] : kNames)
        if (n == name) return e;
    return std::nullopt;
}

}  // namespace kn
