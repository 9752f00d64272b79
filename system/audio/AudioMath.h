#pragma once
// The small numeric rules the audio-driven effects share: interpolation with t clamped to
// 0 … 1, and one random source for their colour draws (seedable, so tests repeat).
#include <cstdint>

#include "engine/render/Color.h"

namespace kinora {

// A three-component value (scales). The 2D layout uses x and y; z is kept for authored data.
struct AudioVec3 {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
};

class AudioMath {
public:
    static float Clamp01(float t);
    // a + (b − a) × t, t clamped to 0 … 1 first.
    static float Lerp(float a, float b, float t);
    static kn::Color Lerp(const kn::Color& a, const kn::Color& b, float t);  // per component
    static AudioVec3 Lerp(const AudioVec3& a, const AudioVec3& b, float t);   // per axis

    // Uniform integer in minInclusive … maxExclusive − 1 (minInclusive when the range is empty).
    static int RandomRange(int minInclusive, int maxExclusive);
    static void SeedRandom(uint32_t seed);
};

}  // namespace kinora
