/*
 * Checks animations by stepping an engine whose clock advances a fixed 0.1 s a frame, so the
 * expected values can be worked out by hand. Curves are tested first, as plain functions of the
 * time share t. The other tests start animations on a group's alpha, a rectangle's rotation or
 * scale, or a local float, step some frames and read the value back. They also cover the ways an
 * animation ends: finished, killed, or gone with its owner.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/tween/Ease.h"
#include "engine/tween/TweenSystem.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"

namespace {

// Members are initialised in the order they are declared and each needs earlier ones: engine,
// scene, object, then the object's components. Reordering them would use a member before it
// exists.
class Tweening : public ::testing::Test {
protected:
    kn::Engine engine{std::make_unique<kn::FixedStepClock>(0.1)};
    kn::Scene& scene = engine.CreateScene("test");
    kn::GameObject* object = scene.CreateObject("view");
    kn::CanvasGroup* group = object->AddComponent<kn::CanvasGroup>();
    kn::RectTransform* rect = object->AddComponent<kn::RectTransform>();
    size_t Active() { return kn::TweenSystem::Of(engine).ActiveCount(); }
};

// One point of a curve: at share t of the duration, the animation must have covered the share
// expected of its way.
struct EaseCase {
    kn::Ease ease;
    float t, expected;
};

class Eases : public ::testing::TestWithParam<EaseCase> {};

TEST_P(Eases, CurvePoints) {
    const EaseCase& c = GetParam();
    EXPECT_NEAR(kn::Evaluate(c.ease, c.t), c.expected, 1e-4f);
}

// The values follow from the formulas: OutQuad at 0.5 is 1 - 0.5² = 0.75, OutCubic at 0.5 is 1 -
// 0.5³ = 0.875, and InOutQuad at 0.25 is 2 × 0.25² = 0.125, mirrored to 0.875 at 0.75.
INSTANTIATE_TEST_SUITE_P(Points, Eases,
                         ::testing::Values(EaseCase{kn::Ease::Linear, 0.3f, 0.3f}, EaseCase{kn::Ease::OutQuad, 0.5f, 0.75f},
                                           EaseCase{kn::Ease::InQuad, 0.5f, 0.25f},
                                           EaseCase{kn::Ease::InOutQuad, 0.25f, 0.125f},
                                           EaseCase{kn::Ease::InOutQuad, 0.75f, 0.875f},
                                           EaseCase{kn::Ease::OutCubic, 0.5f, 0.875f},
                                           EaseCase{kn::Ease::InOutSine, 0.5f, 0.5f},
                                           EaseCase{kn::Ease::OutBounce, 1.0f, 1.0f}));

TEST(EaseEnds, EveryCurveStartsAtZeroAndEndsAtOne) {
    // Walks the enum by number up to InOutBounce; a curve declared after that one would go
    // unchecked.
    for (int i = 0; i <= static_cast<int>(kn::Ease::InOutBounce); ++i) {
        const auto ease = static_cast<kn::Ease>(i);
        EXPECT_NEAR(kn::Evaluate(ease, 0.0f), 0.0f, 1e-5f) << i;
        EXPECT_NEAR(kn::Evaluate(ease, 1.0f), 1.0f, 1e-5f) << i;
        EXPECT_NEAR(kn::Evaluate(ease, 0.999f), 1.0f, 0.02f) << i;  // continuous at the end
    }
    // Names are matched with their case, and an unknown one gives no value rather than some
    // default curve.
    EXPECT_EQ(kn::EaseFromName("OutBack"), kn::Ease::OutBack);
    EXPECT_FALSE(kn::EaseFromName("outback").has_value());
}

TEST_F(Tweening, StartValueIsTakenOnTheFirstAdvanceAndOutQuadIsTheDefault) {
    group->alpha = 0.0f;
    kn::Tween fade = kn::Tweens::Fade(*group, 1.0f, 0.4f);
    EXPECT_EQ(group->alpha, 0.0f) << "nothing moves before the next frame";
    engine.Step();  // 0.1 of 0.4 s
    // 0.1 of 0.4 s is t = 0.25, and OutQuad gives t × (2 - t) = 0.25 × 1.75 = 0.4375.
    EXPECT_NEAR(group->alpha, 0.25f * 1.75f, 1e-5f);
    engine.RunFrames(3);
    EXPECT_FLOAT_EQ(group->alpha, 1.0f);
    EXPECT_FALSE(fade.IsActive()) << "finished animations are removed";
    EXPECT_EQ(Active(), 0u);

    // A fade started and then overruled by a plain show before its first advance is not seen.
    group->alpha = 0.0f;
    // The start value is read at the first advance, when alpha is 1 again, so this fade runs from
    // 1 to 1 and no dip to 0 appears.
    kn::Tweens::Fade(*group, 1.0f, 0.3f);
    group->alpha = 1.0f;
    engine.Step();
    EXPECT_FLOAT_EQ(group->alpha, 1.0f);
}

TEST_F(Tweening, MadeInsideAFrameItFirstMovesInTheNextFrame) {
    // Starts one fade from inside its own Update. Without the done flag each frame would set alpha
    // back to 0 and start another.
    struct Starter : kn::ComponentBase<Starter> {
        kn::CanvasGroup* g = nullptr;
        bool done = false;
        void Update() override {
            if (done) return;
            done = true;
            g->alpha = 0.0f;
            kn::Tweens::Fade(*g, 1.0f, 1.0f).SetEase(kn::Ease::Linear);
        }
    };
    engine.Step();
    scene.CreateObject("starter")->AddComponent<Starter>()->g = group;
    engine.Step();  // the starter's Update makes the fade: this frame's advance skips it
    EXPECT_FLOAT_EQ(group->alpha, 0.0f);
    engine.Step();
    EXPECT_NEAR(group->alpha, 0.1f, 1e-5f);
}

struct LoopCase {
    const char* name;
    kn::LoopType type;
    int loops;
    std::vector<float> values;  // x after each frame, 0.1 s a frame, passes of 0.2 s from 0 to 10
    int steps;                  // per-pass callbacks seen
    int completes;
};

class Loops : public Tweening, public ::testing::WithParamInterface<LoopCase> {};

TEST_P(Loops, PassesRepeatAsTheirTypeSays) {
    const LoopCase& c = GetParam();
    float x = 0.0f;
    int steps = 0, completes = 0;
    // The callbacks refer to locals of this test, so no frame may run after it returns: the
    // endless cases are still active then. The rectangle is only the owner here; the value
    // animated is x.
    kn::Tweens::Float(*rect, [&] { return x; }, [&](float v) { x = v; }, 10.0f, 0.2f)
        .SetEase(kn::Ease::Linear)
        .SetLoops(c.loops, c.type)
        .OnStepComplete([&] { ++steps; })
        .OnComplete([&] { ++completes; });
    std::vector<float> seen;
    for (size_t i = 0; i < c.values.size(); ++i) {
        engine.Step();
        // Rounding to three decimals removes float error, so the whole sequence can be compared
        // for equality.
        seen.push_back(std::round(x * 1000.0f) / 1000.0f);
    }
    EXPECT_EQ(seen, c.values);
    EXPECT_EQ(steps, c.steps);
    EXPECT_EQ(completes, c.completes);
}

// A pass takes two frames. Yoyo runs every second pass backwards: 5, 10, then 5, 0. Incremental
// goes on from where the last pass ended: 5, 10, then 15, 20. Eight frames of EndlessYoyo make 4
// passes, so 4 step callbacks, and with -1 loops it never completes. The frames after a finite end
// show that the value stays put.
INSTANTIATE_TEST_SUITE_P(
    Types, Loops,
    ::testing::Values(LoopCase{"Once", kn::LoopType::Restart, 1, {5, 10, 10, 10}, 1, 1},
                      LoopCase{"RestartTwice", kn::LoopType::Restart, 2, {5, 10, 5, 10, 10}, 2, 1},
                      LoopCase{"YoyoThrice", kn::LoopType::Yoyo, 3, {5, 10, 5, 0, 5, 10, 10}, 3, 1},
                      LoopCase{"IncrementalTwice", kn::LoopType::Incremental, 2, {5, 10, 15, 20, 20}, 2, 1},
                      LoopCase{"EndlessYoyo", kn::LoopType::Yoyo, -1, {5, 10, 5, 0, 5, 10, 5, 0}, 4, 0},
                      LoopCase{"EndlessRestart", kn::LoopType::Restart, -1, {5, 10, 5, 10, 5, 10}, 3, 0}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(Tweening, ADestroyedOwnerStopsItsAnimationsWithoutCallbacks) {
    bool called = false;
    kn::Tween t = kn::Tweens::Fade(*group, 0.0f, 1.0f).SetLoops(-1).OnStepComplete([&] { called = true; });
    kn::Tweens::Rotate(*rect, 90.0f, 0.5f).OnComplete([&] { called = true; });
    // One frame is 0.1 s, short of both the 1 s and the 0.5 s pass, so no callback is due before
    // the owner goes.
    engine.Step();
    EXPECT_EQ(Active(), 2u);
    engine.Destroy(object);
    // Ten frames are a full second, enough for either animation to end a pass and call back if it
    // had survived.
    engine.RunFrames(10);
    EXPECT_FALSE(t.IsActive());
    EXPECT_EQ(Active(), 0u);
    EXPECT_FALSE(called);
}

struct TurnCase {
    const char* name;
    float from, to;
    kn::RotateMode mode;
    float halfway;  // angle after half the time, linear
};

class Turns : public Tweening, public ::testing::WithParamInterface<TurnCase> {};

TEST_P(Turns, RotationTakesTheShortWayUnlessTheWholeAngleIsAsked) {
    const TurnCase& c = GetParam();
    rect->localRotation = c.from;
    kn::Tweens::Rotate(*rect, c.to, 0.2f, c.mode).SetEase(kn::Ease::Linear);
    engine.Step();
    // Compares angles as directions: remainder brings the difference into -180 to 180, so 360 and
    // 0 count as equal. The whole-angle mode must match the plain number as well, because it keeps
    // full turns.
    EXPECT_NEAR(std::remainder(rect->localRotation - c.halfway, 360.0f), 0.0f, 1e-3f);
    if (c.mode == kn::RotateMode::FastBeyond360) {
        EXPECT_NEAR(rect->localRotation, c.halfway, 1e-3f);
    }
    engine.Step();
    EXPECT_NEAR(std::remainder(rect->localRotation - c.to, 360.0f), 0.0f, 1e-3f);
    if (c.mode == kn::RotateMode::FastBeyond360) {
        EXPECT_NEAR(rect->localRotation, c.to, 1e-3f);
    }
}

// Fast takes the shorter way: 350 to 10 is +20, so halfway is 360, the same as 0; 10 to 300 is -70
// rather than +290, so halfway is 10 - 35 = -25. FastBeyond360 covers the plain difference, so 0
// to 720 is at 360 halfway.
INSTANTIATE_TEST_SUITE_P(Angles, Turns,
                         ::testing::Values(TurnCase{"ShortAcrossZero", 350, 10, kn::RotateMode::Fast, 0},
                                           TurnCase{"ShortBackwards", 10, 300, kn::RotateMode::Fast, -25},
                                           TurnCase{"TwoWholeTurns", 0, 720, kn::RotateMode::FastBeyond360, 360},
                                           TurnCase{"WholeAngleBackwards", 0, -540, kn::RotateMode::FastBeyond360, -270}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(Tweening, ScalePulseFromAnOffsetAndKillWithCompletion) {
    rect->localScale = {1.0f, 1.0f};
    // From sets the start instead of the current scale of 1: half a pass from 0.8 to 1.0 is 0.9.
    kn::Tween pulse = kn::Tweens::Scale(*rect, 1.0f, 0.2f).From(0.8f, 0.8f).SetEase(kn::Ease::Linear).SetLoops(-1, kn::LoopType::Yoyo);
    engine.Step();
    EXPECT_NEAR(rect->localScale.x, 0.9f, 1e-5f);
    EXPECT_NEAR(rect->localScale.y, 0.9f, 1e-5f);

    int completes = 0;
    group->alpha = 1.0f;
    kn::Tween fade = kn::Tweens::Fade(*group, 0.0f, 5.0f).OnComplete([&] { ++completes; });
    engine.Step();
    // Only 0.1 of the 5 s has passed; killing with true still puts alpha at its end value and runs
    // OnComplete.
    fade.Kill(true);
    EXPECT_FLOAT_EQ(group->alpha, 0.0f);
    EXPECT_EQ(completes, 1);
    // Kills by owner and returns the number stopped. The pulse is the only one left on the
    // rectangle; the fade belonged to the group.
    EXPECT_EQ(kn::Tweens::Kill(*rect), 1);
    EXPECT_FALSE(pulse.IsActive());
}

TEST_F(Tweening, CallbacksMayKillAndStartAnimations) {
    group->alpha = 0.0f;
    std::vector<std::string> order;
    kn::Tween second;
    kn::Tweens::Fade(*group, 1.0f, 0.1f).OnComplete([&] {
        order.push_back("first");
        // Added while the system is advancing, so this fade waits for the next frame and "second"
        // is recorded only after the second Step.
        second = kn::Tweens::Fade(*group, 0.0f, 0.1f).OnComplete([&] { order.push_back("second"); });
    });
    // Declared before the animation is made, because the callback reaches it by reference to kill
    // the animation it is called from.
    kn::Tween self;
    float x = 0;
    self = kn::Tweens::Float(*rect, [&] { return x; }, [&](float v) { x = v; }, 1.0f, 0.1f)
               .SetLoops(-1)
               .OnStepComplete([&] { self.Kill(); });
    engine.Step();
    EXPECT_EQ(order, (std::vector<std::string>{"first"}));
    EXPECT_FALSE(self.IsActive());
    engine.Step();
    EXPECT_EQ(order, (std::vector<std::string>{"first", "second"}));
    EXPECT_FLOAT_EQ(group->alpha, 0.0f);
    EXPECT_EQ(Active(), 0u);
}

}  // namespace
