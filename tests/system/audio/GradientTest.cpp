/*
 * Checks that a gradient accepts keys in any order, blends colour and alpha separately, holds the
 * end values outside the keys and uses opaque white where a key set is empty.
 */
#include "system/audio/Gradient.h"

#include <gtest/gtest.h>

namespace kinora {
namespace {

TEST(Gradient, BlendsBetweenKeysAndHoldsBeyondThem) {
    // Keys given out of order on purpose.
    const Gradient gradient({{kn::Color{0, 0, 1, 1}, 0.75f}, {kn::Color{1, 0, 0, 1}, 0.25f}},
                            {{0.0f, 1.0f}, {1.0f, 0.0f}});
    struct Case {
        float time;
        kn::Color expected;
    };
    // At 0.25 the colour has only reached its first key and is still pure red, while alpha, keyed
    // from 0 to 1, has already fallen to 1 - 0.25 = 0.75.
    const Case cases[] = {
        {0.0f, {1, 0, 0, 1}},         {0.25f, {1, 0, 0, 0.75f}}, {0.5f, {0.5f, 0, 0.5f, 0.5f}},
        {0.75f, {0, 0, 1, 0.25f}},    {1.0f, {0, 0, 1, 0}},      {-3.0f, {1, 0, 0, 1}},
        {7.0f, {0, 0, 1, 0}},
    };
    for (const Case& c : cases) {
        const kn::Color got = gradient.Evaluate(c.time);
        EXPECT_NEAR(got.r, c.expected.r, 1e-6) << c.time;
        EXPECT_NEAR(got.g, c.expected.g, 1e-6) << c.time;
        EXPECT_NEAR(got.b, c.expected.b, 1e-6) << c.time;
        EXPECT_NEAR(got.a, c.expected.a, 1e-6) << c.time;
    }
}

TEST(Gradient, WithoutKeysIsOpaqueWhite) {
    EXPECT_EQ(Gradient().Evaluate(0.3f), kn::Color::White());
    const Gradient alphaOnly({}, {{0.5f, 0.0f}});
    EXPECT_EQ(alphaOnly.Evaluate(0.9f), (kn::Color{1, 1, 1, 0.5f}));
}

}  // namespace
}  // namespace kinora
