/*
 * Checks easing through two functions: kn::EaseByName, which finds a curve by its exact name, and
 * kn::Evaluate, which maps a time to progress. The first test pins the ends and the clamping of
 * the named curves, the second a few values in between.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/animation/Easing.h"

namespace {

TEST(Easing, EveryCurveStartsAtZeroEndsAtOneAndIsKnownByItsName) {
    for (const char* name : {"linear", "inQuad", "outQuad", "inOutQuad", "inCubic", "outCubic", "inOutCubic", "inQuart",
                             "outQuart", "inOutQuart", "inSine", "outSine", "inOutSine", "inExpo", "outExpo",
                             "inOutExpo", "inBack", "outBack", "inOutBack", "outBounce"}) {
        auto ease = kn::EaseByName(name);
        ASSERT_TRUE(ease) << name;
        EXPECT_NEAR(kn::Evaluate(*ease, 0.0f), 0.0f, 1e-3f) << name;
        EXPECT_NEAR(kn::Evaluate(*ease, 1.0f), 1.0f, 1e-3f) << name;
        EXPECT_NEAR(kn::Evaluate(*ease, -3.0f), 0.0f, 1e-3f) << name << " clamps below";
        EXPECT_NEAR(kn::Evaluate(*ease, 7.0f), 1.0f, 1e-3f) << name << " clamps above";
    }
    EXPECT_FALSE(kn::EaseByName("OutQuad")) << "names are exact";
    EXPECT_FALSE(kn::EaseByName(""));
}

TEST(Easing, ShapesInBetween) {
    struct Case {
        kn::Ease ease;
        float t, want;
    };
    // By the usual formulas InOutCubic at 0.25 is 4 * 0.25^3 = 0.0625 and OutQuad at 0.5 is 1 -
    // 0.5^2 = 0.75. Step is still 0 at 0.99.
    for (const Case& k : {Case{kn::Ease::Linear, 0.25f, 0.25f}, Case{kn::Ease::InQuad, 0.5f, 0.25f},
                          Case{kn::Ease::OutQuad, 0.5f, 0.75f}, Case{kn::Ease::InOutCubic, 0.25f, 0.0625f},
                          Case{kn::Ease::InOutCubic, 0.5f, 0.5f}, Case{kn::Ease::Step, 0.99f, 0.0f},
                          Case{kn::Ease::OutSine, 0.5f, 0.70710678f}}) {
        EXPECT_NEAR(kn::Evaluate(k.ease, k.t), k.want, 1e-4f) << static_cast<int>(k.ease) << " at " << k.t;
    }
    // The time is clamped but the result is not: the Back curves leave the range 0 to 1 between
    // their ends.
    EXPECT_GT(kn::Evaluate(kn::Ease::OutBack, 0.7f), 1.0f) << "overshoots";
    EXPECT_LT(kn::Evaluate(kn::Ease::InBack, 0.3f), 0.0f) << "pulls back first";
}

}  // namespace
