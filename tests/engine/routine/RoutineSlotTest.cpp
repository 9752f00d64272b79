/*
 * Checks how a slot holds one running routine for its owner. The fixture puts a Looper on a scene
 * object; its endless routine writes to a shared trace, so the tests read from the trace and from
 * the engine's running count which routine is alive. Replacement, stopping, scope exit, moving,
 * copying the owner and a refused start are covered in turn.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/routine/RoutineSlot.h"
#include "engine/scene/Component.h"
#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"

namespace {

// A controller that keeps one loop at a time, as the system's controllers do.
struct Looper : kn::ComponentBase<Looper> {
    kn::RoutineSlot loop;
    std::vector<std::string>* trace = nullptr;

    kn::Routine Loop(std::string name) {
        // Runs inside the call that starts the routine, so it records whether the slot still held
        // a live routine at that moment; "alone" means the old one was already stopped.
        trace->push_back(name + ".start:" + (loop.IsRunning() ? "old-running" : "alone"));
        for (;;) {
            co_await kn::NextFrame{};
            trace->push_back(name);
        }
    }
};

class Slots : public ::testing::Test {
protected:
    kn::Engine engine{std::make_unique<kn::FixedStepClock>(0.1)};
    kn::Scene& scene = engine.CreateScene("test");
    Looper* looper = scene.CreateObject("looper")->AddComponent<Looper>();
    std::vector<std::string> trace;
    void SetUp() override { looper->trace = &trace; }
};

TEST_F(Slots, StartingANewRoutineStopsTheOldOneBeforeItsFirstSegment) {
    looper->loop.Start(*looper, looper->Loop("a"));
    engine.Step();
    looper->loop.Start(*looper, looper->Loop("b"));
    engine.RunFrames(2);
    EXPECT_EQ(trace, (std::vector<std::string>{"a.start:alone", "a", "b.start:alone", "b", "b"}));
    EXPECT_EQ(engine.routines().RunningCount(), 1u);
}

TEST_F(Slots, AssigningAHandleStopsTheHeldRoutine) {
    looper->loop.Start(*looper, looper->Loop("a"));
    // StartRoutine runs the first segment of "b" while "a" is still held; only the assignment
    // afterwards stops "a". Slot.Start has the opposite order.
    looper->loop = looper->StartRoutine(looper->Loop("b"));
    engine.Step();
    EXPECT_EQ(trace.back(), "b");
    EXPECT_EQ(engine.routines().RunningCount(), 1u);
    looper->loop = looper->loop.handle();  // the same routine again keeps it running
    EXPECT_TRUE(looper->loop.IsRunning());
}

TEST_F(Slots, StopAndDestroyingTheSlotStopTheRoutine) {
    looper->loop.Start(*looper, looper->Loop("a"));
    looper->loop.Stop();
    looper->loop.Stop();  // twice is fine
    EXPECT_EQ(engine.routines().RunningCount(), 0u);

    {
        // The inner scope ends the slot's life while its routine runs, so the count must fall from
        // 1 to 0 without a Stop call.
        kn::RoutineSlot local;
        local.Start(*looper, looper->Loop("local"));
        EXPECT_EQ(engine.routines().RunningCount(), 1u);
    }
    EXPECT_EQ(engine.routines().RunningCount(), 0u);

    kn::RoutineSlot moved;
    moved.Start(*looper, looper->Loop("moved"));
    kn::RoutineSlot taker(std::move(moved));
    EXPECT_FALSE(moved);
    EXPECT_TRUE(taker.IsRunning()) << "a move hands the routine over";
}

TEST_F(Slots, ACopiedControllerHoldsNoRoutineAndCannotStopTheOriginals) {
    looper->loop.Start(*looper, looper->Loop("a"));
    // Copies the object while its slot is in use: the twin's slot must start empty, or destroying
    // the twin would stop the original's routine.
    kn::GameObject* copy = scene.Instantiate(*looper->gameObject());
    ASSERT_NE(copy, nullptr);
    Looper* twin = copy->GetComponent<Looper>();
    EXPECT_FALSE(twin->loop);
    EXPECT_FALSE(twin->loop.IsRunning());
    engine.Destroy(copy);
    engine.Step();
    EXPECT_TRUE(looper->loop.IsRunning()) << "the copy going stops nothing of the original's";
}

TEST_F(Slots, AFailedStartLeavesTheSlotEmpty) {
    looper->loop.Start(*looper, looper->Loop("a"));
    looper->gameObject()->SetActive(false);
    EXPECT_FALSE(looper->loop.IsRunning()) << "deactivation stops it as any routine";
    // The owner is inactive here, so the start is refused and the slot reads as false.
    EXPECT_FALSE(looper->loop.Start(*looper, looper->Loop("b")));
    EXPECT_FALSE(looper->loop);
}

}  // namespace
