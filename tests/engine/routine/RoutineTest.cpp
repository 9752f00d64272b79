/*
 * Pins down when routines run, wait, nest and end, using an engine with a fixed step of 0.1
 * seconds. A routine is started on a host component, runs to its first wait inside StartRoutine,
 * and is then resumed by the engine's frames. Most expectations rest on notes stamped with the
 * frame number, or on counters that grow by one a frame. A second, parameterized fixture repeats
 * the nesting and error cases with different waiting times of the inner routine.
 */
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/log/Log.h"
#include "engine/routine/Routine.h"
#include "engine/scene/Component.h"
#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"

namespace {

struct Host : kn::ComponentBase<Host> {};

// Counts one step a frame for as long as it runs.
kn::Routine CountEachFrame(int& steps) {
    for (;;) {
        ++steps;
        co_await kn::NextFrame{};
    }
}

class Routines : public ::testing::Test {
protected:
    // The members below are built from this engine in order of declaration, so it has to come
    // first.
    kn::Engine engine{std::make_unique<kn::FixedStepClock>(0.1)};
    kn::Scene& scene = engine.CreateScene("test");
    kn::GameObject* object = scene.CreateObject("owner");
    Host* host = object->AddComponent<Host>();
    std::vector<std::string> trace;

    // Stamps the text with the current frame: "a" noted after one Step becomes "a@1". A note made
    // between frames carries the number of the frame that last ran.
    void Note(const std::string& what) {
        trace.push_back(what + "@" + std::to_string(engine.time().frameCount));
    }
};

TEST_F(Routines, StartRunsTheFirstSegmentAtOnce) {
    // A coroutine lambda keeps its captures in the closure object, not in the coroutine's own
    // frame. The closure therefore needs a name that lives as long as the routine may be resumed;
    // a temporary would leave the captures dangling after the first wait.
    auto body = [this]() -> kn::Routine {
        Note("a");
        co_await kn::NextFrame{};
        Note("b");
    };
    engine.Step();  // frame 1
    host->StartRoutine(body());
    EXPECT_EQ(trace, (std::vector<std::string>{"a@1"}));
    engine.Step();
    EXPECT_EQ(trace, (std::vector<std::string>{"a@1", "b@2"}));
}

TEST_F(Routines, WaitForSecondsResumesOnTheFirstFrameAtOrAfterItsTime) {
    // A kept wait object, awaited twice, as controllers keep "a wait of 0.5 seconds".
    const kn::WaitForSeconds half{0.5};
    std::vector<double> resumedAt;
    auto body = [&]() -> kn::Routine {
        co_await half;
        resumedAt.push_back(engine.time().time);
        co_await half;
        resumedAt.push_back(engine.time().time);
    };
    engine.Step();  // frame at 0.0
    host->StartRoutine(body());
    // The wait begins at 0.0, so the frames at 0.5 and 1.0 resume it. Twelve more frames reach
    // 1.2, enough for both waits; the second counts from the moment the first ended.
    engine.RunFrames(12);
    ASSERT_EQ(resumedAt.size(), 2u);
    EXPECT_NEAR(resumedAt[0], 0.5, 1e-9);
    EXPECT_NEAR(resumedAt[1], 1.0, 1e-9);
}

// Frames come at 0.1, 0.2 and 0.3; a wait of 0.25 is not over at 0.2, so it ends at 0.3, not at
// its exact time.
TEST_F(Routines, WaitForSecondsBetweenFrameTimesResumesAtTheNextFrame) {
    double resumed = -1;
    auto body = [&]() -> kn::Routine {
        co_await kn::WaitForSeconds{0.25};
        resumed = engine.time().time;
    };
    engine.Step();
    host->StartRoutine(body());
    engine.RunFrames(5);
    EXPECT_NEAR(resumed, 0.3, 1e-9);
}

TEST_F(Routines, WaitUntilIsCheckedOncePerFrameFromTheNextFrame) {
    bool flag = true;  // already true when the wait begins
    int checks = 0;
    auto body = [&]() -> kn::Routine {
        co_await kn::WaitUntil{[&] {
            ++checks;
            return flag;
        }};
        Note("done");
    };
    engine.Step();
    host->StartRoutine(body());
    EXPECT_TRUE(trace.empty()) << "an already true condition does not resume in the same frame";
    engine.Step();
    EXPECT_EQ(trace, (std::vector<std::string>{"done@2"}));
    EXPECT_EQ(checks, 1);

    flag = false;
    checks = 0;
    // Started after frame 2 with a false condition, so frames 3, 4 and 5 check it once each, and
    // the start itself adds no check. Frame 6 then finds it true.
    host->StartRoutine(body());
    engine.RunFrames(3);
    EXPECT_EQ(checks, 3);
    flag = true;
    engine.Step();
    EXPECT_EQ(trace.back(), "done@6");
}

TEST_F(Routines, EndOfFrameWaitResumesAfterRendering) {
    // Added before the first Step, so frame 1 leaves its own "render@1" ahead of the routine's
    // notes.
    engine.AddHook(kn::FramePhase::Render, [this] { Note("render"); });
    auto body = [&]() -> kn::Routine {
        co_await kn::NextFrame{};
        Note("update-phase");
        // Awaited in the update phase of frame 2, so it resumes in that same frame once the render
        // hook has run, without waiting for frame 3.
        co_await kn::WaitForEndOfFrame{};
        Note("end");
    };
    engine.Step();
    host->StartRoutine(body());
    engine.Step();
    EXPECT_EQ(trace, (std::vector<std::string>{"render@1", "update-phase@2", "render@2", "end@2"}));
}

TEST_F(Routines, BeforeRenderHooksRunAfterTheUpdatePhaseAndBeforeAnyRenderHook) {
    // Added after the render hook: the phase orders them, not the order they were added in.
    engine.AddHook(kn::FramePhase::Render, [this] { Note("render"); });
    engine.AddHook(kn::FramePhase::BeforeRender, [this] { Note("before-render"); });
    // These hooks run before waiting routines are resumed: the note from this one comes ahead of
    // the routine's "update-phase" in the same frame.
    engine.AddHook(kn::FramePhase::AfterUpdate, [this] { Note("after-update"); });
    auto body = [&]() -> kn::Routine {
        co_await kn::NextFrame{};
        Note("update-phase");
        co_await kn::WaitForEndOfFrame{};
        Note("end");
    };
    engine.Step();
    host->StartRoutine(body());
    // Drops the hook notes of frame 1, so the comparison below covers frame 2 alone.
    trace.clear();
    engine.Step();
    EXPECT_EQ(trace, (std::vector<std::string>{"after-update@2", "update-phase@2", "before-render@2", "render@2",
                                               "end@2"}));
}

TEST_F(Routines, StopByHandleLeavesTheWorkHalfDone) {
    int steps = 0;
    auto body = [&] { return CountEachFrame(steps); };
    kn::RoutineHandle h = host->StartRoutine(body());
    engine.RunFrames(3);
    EXPECT_TRUE(h.IsRunning());
    host->StopRoutine(h);
    EXPECT_FALSE(h.IsRunning());
    // One step at the start and three frames give 4; the count must stay there after the stop.
    int at = steps;
    engine.RunFrames(3);
    EXPECT_EQ(steps, at);
}

TEST_F(Routines, DeactivationStopsButDisablingTheComponentDoesNot) {
    int steps = 0;
    auto body = [&] { return CountEachFrame(steps); };
    kn::RoutineHandle h = host->StartRoutine(body());
    // Disabling the component leaves its routine running: one step at the start plus two frames
    // make the 3 expected below.
    host->SetEnabled(false);
    engine.RunFrames(2);
    EXPECT_EQ(steps, 3);
    EXPECT_TRUE(h.IsRunning());

    kn::GameObject* parent = scene.CreateObject("parent");
    object->SetParent(parent);
    parent->SetActive(false);  // the owner leaves the active hierarchy through its parent
    EXPECT_FALSE(h.IsRunning());
    // Activating again does not revive a stopped routine, so the count stays at 3 over the next
    // two frames.
    parent->SetActive(true);
    engine.RunFrames(2);
    EXPECT_EQ(steps, 3);

    kn::LogCapture log;
    object->SetActive(false);
    // With the owner itself inactive, StartRoutine returns an empty handle and logs an error
    // instead of throwing.
    EXPECT_FALSE(host->StartRoutine(body()));
    EXPECT_TRUE(log.ContainsPrefix(kn::LogLevel::Error, "routine not started"));
}

TEST_F(Routines, DestroyingTheOwnerStopsItsRoutines) {
    int steps = 0;
    auto body = [&]() -> kn::Routine {
        for (;;) {
            ++steps;
            co_await kn::WaitForSeconds{0.1};
        }
    };
    kn::RoutineHandle h = host->StartRoutine(body());
    // Requested between frames, so the object goes at the start of the next one, before the 0.1
    // second wait can resume. That is why the count stays at 1. From then on host and object
    // dangle, and only the handle may still be asked.
    engine.Destroy(object);
    engine.RunFrames(3);
    EXPECT_FALSE(h.IsRunning());
    EXPECT_EQ(steps, 1);
}

TEST_F(Routines, NestedRoutineResumesItsCallerInTheFrameItEnds) {
    auto inner = [&]() -> kn::Routine {
        Note("inner");
        co_await kn::NextFrame{};
        Note("inner-end");
    };
    auto outer = [&]() -> kn::Routine {
        Note("outer");
        // The inner routine runs its first segment at once, inside the outer one's segment, which
        // is why "inner@1" follows "outer@1" without a frame between them.
        co_await inner();
        Note("outer-end");
        co_await inner();  // nested one that waits again
        Note("outer-done");
    };
    engine.Step();
    kn::RoutineHandle h = host->StartRoutine(outer());
    engine.Step();
    // Frame 2 holds a whole chain: the inner routine ends, its caller goes on, and the second
    // inner routine starts and runs up to its own wait.
    EXPECT_EQ(trace, (std::vector<std::string>{"outer@1", "inner@1", "inner-end@2", "outer-end@2", "inner@2"}));
    engine.Step();
    EXPECT_EQ(trace.back(), "outer-done@3");
    EXPECT_FALSE(h.IsRunning());
}

TEST_F(Routines, StoppingTheCallerStopsTheNestedRoutine) {
    int innerSteps = 0;
    auto inner = [&] { return CountEachFrame(innerSteps); };
    // The caller has nothing of its own to do; it stays suspended as long as the endless inner
    // routine runs.
    auto outer = [&]() -> kn::Routine { co_await inner(); };
    kn::RoutineHandle h = host->StartRoutine(outer());
    engine.RunFrames(2);
    host->StopRoutine(h);
    engine.RunFrames(2);
    // One step at the start and two frames make 3; the two frames after the stop add none, so the
    // inner routine went with its caller.
    EXPECT_EQ(innerSteps, 3);
    EXPECT_EQ(engine.routines().RunningCount(), 0u);
}

TEST_F(Routines, AwaitingAHandleWaitsForThatRoutine) {
    bool release = false;
    auto worker = [&]() -> kn::Routine { co_await kn::WaitUntil{[&] { return release; }}; };
    kn::RoutineHandle w = host->StartRoutine(worker());
    // The handle is captured by value, so the waiter holds its own copy. Unlike awaiting a nested
    // routine, this waits for one that was started separately and runs on its own.
    auto waiter = [&, w]() -> kn::Routine {
        co_await w;
        Note("after");
    };
    host->StartRoutine(waiter());
    engine.RunFrames(3);
    EXPECT_TRUE(trace.empty());
    release = true;
    // Two frames leave room for the worker to end in one and the waiter to go on in the next; the
    // test does not fix in which of them the note comes.
    engine.RunFrames(2);
    ASSERT_EQ(trace.size(), 1u);
}

TEST_F(Routines, ARoutineMayStopItselfAndAnErrorEndsItWithALogLine) {
    kn::RoutineHandle self;
    int after = 0;
    auto stopper = [&]() -> kn::Routine {
        // The handle is assigned only when StartRoutine returns, so the routine must pass one wait
        // before it can stop itself through it.
        co_await kn::NextFrame{};
        host->StopRoutine(self);
        co_await kn::NextFrame{};
        ++after;
    };
    self = host->StartRoutine(stopper());
    // Without the stop, the second wait would be over by the third frame and the counter would
    // read 1.
    engine.RunFrames(3);
    EXPECT_EQ(after, 0);
    EXPECT_FALSE(self.IsRunning());

    kn::LogCapture log;
    auto failing = [&]() -> kn::Routine {
        co_await kn::NextFrame{};
        throw std::runtime_error("file vanished");
    };
    kn::RoutineHandle f = host->StartRoutine(failing());
    // The exception must not leave Step: the engine ends this routine and puts the text of the
    // exception in the log line.
    engine.Step();
    EXPECT_FALSE(f.IsRunning());
    EXPECT_TRUE(log.Contains(kn::LogLevel::Error, "routine stopped by an error: file vanished"));
}

}  // namespace

namespace {

// A nested routine that ends, after waiting or not, lets its caller go on in that same frame.
struct NestedCase {
    // Also becomes the last part of the test's name, so it must be unique and made of characters
    // that gtest accepts there: letters, digits and underscores.
    const char* name;
    int innerFrames;  // frames the nested routine waits; 0: it ends within its first segment
};

// The base fixture already derives from Test, so only the parameter interface is added here.
// Deriving from TestWithParam as well would bring in Test twice.
class NestedRoutines : public Routines, public ::testing::WithParamInterface<NestedCase> {};

TEST_P(NestedRoutines, CallerGoesOnInTheFrameTheNestedRoutineEnds) {
    const int frames = GetParam().innerFrames;
    auto inner = [&]() -> kn::Routine {
        for (int i = 0; i < frames; ++i) co_await kn::NextFrame{};
        Note("inner-end");
    };
    auto outer = [&]() -> kn::Routine {
        co_await inner();
        Note("outer");
        co_await inner();
        Note("outer-end");
    };
    engine.Step();  // frame 1
    kn::RoutineHandle h = host->StartRoutine(outer());
    // Two inner routines one after the other need twice the frames. With 0 this runs no frame, and
    // the whole chain must already have finished inside StartRoutine.
    engine.RunFrames(2 * frames);
    // Frame 1 has passed before the start. With 3 waiting frames, the first inner routine ends in
    // frame 1 + 3 = 4 and the second in 1 + 6 = 7; with 0 both end in frame 1.
    const std::string mid = "@" + std::to_string(1 + frames);
    const std::string end = "@" + std::to_string(1 + 2 * frames);
    EXPECT_EQ(trace, (std::vector<std::string>{"inner-end" + mid, "outer" + mid, "inner-end" + end,
                                               "outer-end" + end}));
    EXPECT_FALSE(h.IsRunning());
}

TEST_P(NestedRoutines, AnErrorOfTheNestedRoutineEndsTheCallerWithOneLogLine) {
    const int frames = GetParam().innerFrames;
    auto inner = [&]() -> kn::Routine {
        // With 0 frames the loop is skipped and the throw happens inside StartRoutine, so the
        // error path is also tested before a first suspension.
        for (int i = 0; i < frames; ++i) co_await kn::NextFrame{};
        throw std::runtime_error("picture vanished");
    };
    bool callerWentOn = false;
    auto outer = [&]() -> kn::Routine {
        co_await inner();
        callerWentOn = true;
    };
    kn::LogCapture log;
    engine.Step();
    kn::RoutineHandle h = host->StartRoutine(outer());
    engine.RunFrames(frames);
    EXPECT_FALSE(callerWentOn);
    EXPECT_FALSE(h.IsRunning());
    EXPECT_EQ(engine.routines().RunningCount(), 0u);
    // The error passes through two routines but is reported once, at the outermost one.
    EXPECT_EQ(log.Texts(kn::LogLevel::Error).size(), 1u);
    EXPECT_TRUE(log.Contains(kn::LogLevel::Error, "routine stopped by an error: picture vanished"));
}

TEST_P(NestedRoutines, ACallerMayCatchTheNestedError) {
    const int frames = GetParam().innerFrames;
    auto inner = [&]() -> kn::Routine {
        for (int i = 0; i < frames; ++i) co_await kn::NextFrame{};
        throw std::runtime_error("no such file");
    };
    std::string caught;
    auto outer = [&]() -> kn::Routine {
        try {
            co_await inner();
        } catch (const std::exception& e) {
            caught = e.what();
        }
        // Waiting again after the catch shows that the caller is still a normal running routine,
        // not one that is just being wound up.
        co_await kn::NextFrame{};
        Note("after");
    };
    kn::LogCapture log;
    engine.Step();
    host->StartRoutine(outer());
    engine.RunFrames(frames + 1);
    EXPECT_EQ(caught, "no such file");
    // With 3 waiting frames the error is caught in frame 4 and the note follows in frame 5, which
    // is 2 + 3. A caught error leaves no log line.
    EXPECT_EQ(trace, (std::vector<std::string>{"after@" + std::to_string(2 + frames)}));
    EXPECT_EQ(log.Texts(kn::LogLevel::Error).size(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Waits, NestedRoutines,
                         ::testing::Values(NestedCase{"EndsAtOnce", 0}, NestedCase{"WaitsOneFrame", 1},
                                           NestedCase{"WaitsThreeFrames", 3}),
                         [](const auto& p) { return std::string(p.param.name); });

}  // namespace
