/*
 * Tests the engine's frame clock, scene replacement and per-frame hooks by stepping small engines
 * by hand. Time is checked with fixed steps, including the cap on long frames and the time scale.
 * Scene loads are followed from the request to the frame that carries them out, and a render hook
 * is counted before and after its removal.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/log/Log.h"
#include "engine/scene/Component.h"
#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"

namespace {

TEST(FrameTime, FixedStepFramesAreExact) {
    kn::Engine engine(std::make_unique<kn::FixedStepClock>(0.1));
    engine.CreateScene("s");
    std::vector<double> times;
    for (int i = 0; i < 31; ++i) {
        engine.Step();
        times.push_back(engine.time().time);
        EXPECT_DOUBLE_EQ(engine.time().deltaTime, 0.1);
    }
    EXPECT_EQ(engine.time().frameCount, 31);
    EXPECT_DOUBLE_EQ(times[0], 0.0);
    // The first frame is at 0.0, so the 31st is at 30 * 0.1 = 3.0. The first frame still reports a
    // full step as its delta.
    EXPECT_NEAR(times[30], 3.0, 1e-9);
    EXPECT_NEAR(engine.time().unscaledTime, 3.0, 1e-12);
    EXPECT_DOUBLE_EQ(kn::Time::deltaTime(), 0.1);
}

TEST(FrameTime, TimeScaleAndCap) {
    kn::Engine engine(std::make_unique<kn::FixedStepClock>(0.5));
    engine.CreateScene("s");
    engine.Step();
    engine.Step();
    EXPECT_NEAR(engine.time().deltaTime, 1.0 / 3.0, 1e-12) << "a long frame counts as at most 1/3 s";
    // The cap applies to the scaled delta only; the unscaled one keeps the real step of 0.5.
    EXPECT_DOUBLE_EQ(engine.time().unscaledDeltaTime, 0.5);
    engine.SetTimeScale(0.0);
    engine.Step();
    EXPECT_DOUBLE_EQ(engine.time().deltaTime, 0.0);
}

struct Marker : kn::ComponentBase<Marker> {
    static inline int destroyed = 0;
    void OnDestroy() override { ++destroyed; }
};

TEST(Scenes, AsyncLoadReplacesTheSceneAtTheNextFrame) {
    kn::Engine engine(std::make_unique<kn::FixedStepClock>(0.1));
    engine.RegisterScene("Start", [](kn::Scene& s) { s.CreateObject("Splash")->AddComponent<Marker>(); });
    engine.RegisterScene("Theme1", [](kn::Scene& s) { s.CreateObject("PluginInterface"); });
    ASSERT_NE(engine.LoadScene("Start"), nullptr);
    // The counter is static and outlives a single test, so it is reset before the load that is
    // measured.
    Marker::destroyed = 0;
    engine.Step();
    // The returned object is shared with the caller, who can follow the load across frames through
    // its flags.
    std::shared_ptr<kn::SceneLoad> load = engine.LoadSceneAsync("Theme1");
    EXPECT_FALSE(load->isDone);
    EXPECT_EQ(engine.activeScene()->name(), "Start") << "does not block or replace at once";
    engine.Step();
    EXPECT_TRUE(load->isDone);
    EXPECT_FALSE(load->failed);
    EXPECT_EQ(engine.activeScene()->name(), "Theme1");
    EXPECT_EQ(Marker::destroyed, 1);
    EXPECT_NE(engine.activeScene()->Find("PluginInterface"), nullptr);
    EXPECT_EQ(engine.activeScene()->Find("Splash"), nullptr);

    kn::LogCapture log;
    auto missing = engine.LoadSceneAsync("Nope");
    // An unknown name fails within the call: both flags are set without a frame having run.
    EXPECT_TRUE(missing->isDone && missing->failed);
    EXPECT_TRUE(log.ContainsPrefix(kn::LogLevel::Error, "scene 'Nope'"));
}

TEST(Engine, RenderHooksRunEachFrameAfterUpdates) {
    kn::Engine engine;
    engine.CreateScene("s");
    int renders = 0;
    int id = engine.AddHook(kn::FramePhase::Render, [&] { ++renders; });
    engine.RunFrames(3);
    engine.RemoveHook(id);
    engine.RunFrames(2);
    EXPECT_EQ(renders, 3);

    int once = 0, id2 = 0;
    // The id is captured by reference and declared beforehand, because it is only known after
    // AddHook returns; the first call comes later, in a frame.
    id2 = engine.AddHook(kn::FramePhase::Render, [&] {
        ++once;
        engine.RemoveHook(id2);  // from inside its own call
    });
    engine.RunFrames(3);
    EXPECT_EQ(once, 1);
}

}  // namespace
