/*
 * Blends numbers, colours and vectors through one scalar Lerp, and draws integers from a single
 * generator that all callers share.
 */
#include "system/audio/AudioMath.h"

#include <algorithm>
#include <random>

namespace kinora {
namespace {
std::mt19937& Generator() {
    // The fixed seed makes each run draw the same sequence until SeedRandom restarts it.
    static std::mt19937 generator(20240601u);
    return generator;
}
}  // namespace

float AudioMath::Clamp01(float t) {
    if (!(t > 0.0f)) return 0.0f;  // also NaN
    return t < 1.0f ? t : 1.0f;
}

float AudioMath::Lerp(float a, float b, float t) { return a + (b - a) * Clamp01(t); }

kn::Color AudioMath::Lerp(const kn::Color& a, const kn::Color& b, float t) {
    return {Lerp(a.r, b.r, t), Lerp(a.g, b.g, t), Lerp(a.b, b.b, t), Lerp(a.a, b.a, t)};
}

AudioVec3 AudioMath::Lerp(const AudioVec3& a, const AudioVec3& b, float t) {
    return {Lerp(a.x, b.x, t), Lerp(a.y, b.y, t), Lerp(a.z, b.z, t)};
}

int AudioMath::RandomRange(int minInclusive, int maxExclusive) {
    // The distribution below requires its lower bound not to exceed its upper one; (0, 7) draws 0
    // to 6.
    if (maxExclusive <= minInclusive) return minInclusive;
    std::uniform_int_distribution<int> pick(minInclusive, maxExclusive - 1);
    return pick(Generator());
}

void AudioMath::SeedRandom(uint32_t seed) { Generator().seed(seed); }

}  // namespace kinora
