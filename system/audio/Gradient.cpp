/*
 * The constructor sorts both key lists by time, which the lookup relies on. Evaluate then searches
 * each list separately, so colour and alpha keys may differ in number and position, and starts
 * from opaque white so that an empty list leaves its part at that default.
 */
#include "system/audio/Gradient.h"

#include <algorithm>
#include <utility>

#include "system/audio/AudioMath.h"

namespace kinora {
namespace {

// Index of the last key at or before `time` and the blend towards the next one.
template <class Key>
std::pair<size_t, float> Locate(const std::vector<Key>& keys, float time) {
    // Needs at least one key, since front() is undefined on an empty vector; Evaluate checks this
    // before calling.
    if (time <= keys.front().time) return {0, 0.0f};
    for (size_t i = 0; i + 1 < keys.size(); ++i) {
        const float t0 = keys[i].time;
        const float t1 = keys[i + 1].time;
        // With keys at 0, 0.4 and 1, time 0.7 gives index 1 and blend 0.3 / 0.6 = 0.5.
        if (time <= t1) return {i, t1 > t0 ? (time - t0) / (t1 - t0) : 1.0f};
    }
    return {keys.size() - 1, 0.0f};
}

}  // namespace

Gradient::Gradient(std::vector<ColorKey> colorKeys, std::vector<AlphaKey> alphaKeys)
    : colorKeys_(std::move(colorKeys)), alphaKeys_(std::move(alphaKeys)) {
    // Stability matters for keys at the same time: they form a hard step, where that exact time
    // gives the first one's colour and later times blend from the last.
    std::stable_sort(colorKeys_.begin(), colorKeys_.end(), [](const ColorKey& a, const ColorKey& b) { return a.time < b.time; });
    std::stable_sort(alphaKeys_.begin(), alphaKeys_.end(), [](const AlphaKey& a, const AlphaKey& b) { return a.time < b.time; });
}

kn::Color Gradient::Evaluate(float time) const {
    kn::Color out = kn::Color::White();
    if (!colorKeys_.empty()) {
        const auto [i, t] = Locate(colorKeys_, time);
        const kn::Color& a = colorKeys_[i].color;
        // Past the last key there is no next one, so the index is capped and the key blends with
        // itself.
        const kn::Color& b = colorKeys_[std::min(i + 1, colorKeys_.size() - 1)].color;
        out.r = AudioMath::Lerp(a.r, b.r, t);
        out.g = AudioMath::Lerp(a.g, b.g, t);
        out.b = AudioMath::Lerp(a.b, b.b, t);
    }
    if (!alphaKeys_.empty()) {
        const auto [i, t] = Locate(alphaKeys_, time);
        out.a = AudioMath::Lerp(alphaKeys_[i].alpha, alphaKeys_[std::min(i + 1, alphaKeys_.size() - 1)].alpha, t);
    }
    return out;
}

}  // namespace kinora
