/*
 * Guards the walks over the object tree that run hooks while objects are destroyed or deactivated.
 * One group counts the destroy hooks for different numbers of children and checks their order.
 * Another lets a hook try to move a sibling during such a walk and expects a refusal that leaves
 * the tree intact. The last calls LoadScene from inside a frame and from a destroy hook, where it
 * must be refused with a log line.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "engine/log/Log.h"
#include "engine/scene/Component.h"
#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"

namespace {

// Writes the name of its object to a list when it is destroyed. The list is reached through a
// static pointer, so components on different objects share it without being set up one by one. The
// fixture must set it before a test and clear it afterwards.
struct Counted : kn::ComponentBase<Counted> {
    static inline std::vector<std::string>* destroyed = nullptr;
    void OnDestroy() override {
        if (destroyed) destroyed->push_back(gameObject()->name());
    }
};

class DestroyWalk : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override { Counted::destroyed = &destroyed; }
    // Runs before the fixture's members are destroyed, so hooks that run while the engine is taken
    // down find a null pointer and write nothing.
    void TearDown() override { Counted::destroyed = nullptr; }
    std::vector<std::string> destroyed;
    kn::Engine engine{std::make_unique<kn::FixedStepClock>(0.1)};
    kn::Scene& scene = engine.CreateScene("test");
};

// Every child and grandchild gets its destroyed hook, each once, children before the parent.
TEST_P(DestroyWalk, EveryChildAndAGrandchildGetTheirHooks) {
    const int children = GetParam();
    kn::GameObject* parent = scene.CreateObject("parent");
    parent->AddComponent<Counted>();
    // References rather than raw pointers, because they are read after the objects are gone and
    // must then compare equal to null.
    std::vector<kn::Ref<kn::GameObject>> refs;
    for (int i = 0; i < children; ++i) {
        kn::GameObject* c = parent->CreateChild("child" + std::to_string(i));
        c->AddComponent<Counted>();
        refs.emplace_back(c);
    }
    if (children > 0) {
        kn::GameObject* g = parent->GetChild(0)->CreateChild("grandchild");
        g->AddComponent<Counted>();
        refs.emplace_back(g);
    }
    // Between frames this only records the request; the Step below carries it out.
    engine.Destroy(parent);
    engine.Step();

    // The children, one grandchild if there is a first child to hold it, and the parent: 3
    // children give 3 + 1 + 1 = 5 hooks, none give 1.
    const size_t expected = static_cast<size_t>(children) + (children > 0 ? 1 : 0) + 1;
    // Stops the test on a wrong count, since reading back() of an empty list would be undefined.
    ASSERT_EQ(destroyed.size(), expected);
    EXPECT_EQ(destroyed.back(), "parent");
    for (int i = 0; i < children; ++i)
        EXPECT_EQ(std::count(destroyed.begin(), destroyed.end(), "child" + std::to_string(i)), 1);
    if (children > 0) {
        auto g = std::find(destroyed.begin(), destroyed.end(), "grandchild");
        auto c0 = std::find(destroyed.begin(), destroyed.end(), "child0");
        EXPECT_LT(g, c0) << "a grandchild goes before its parent";
    }
    for (auto& r : refs) EXPECT_TRUE(r == nullptr);
    EXPECT_EQ(scene.rootCount(), 0);
}

// Starts at 0 so that a parent without children is covered too.
INSTANTIATE_TEST_SUITE_P(Children, DestroyWalk, ::testing::Values(0, 1, 2, 3, 4));

// A hook that moves a sibling while its parent is being walked would make the walk skip or
// repeat objects: the move is refused with a message that names the fix, and the walk ends
// with every object's hooks run.
struct Mover : kn::ComponentBase<Mover> {
    kn::GameObject* target = nullptr;
    kn::GameObject* into = nullptr;
    bool onDisable = false;  // else on destroy
    void Move() {
        // A null target switches the move off.
        if (target) target->SetParent(into);
    }
    void OnDisable() override {
        if (onDisable) Move();
    }
    // One flag decides between the two hooks. An object being destroyed runs both, so without this
    // check the move would be tried twice in the destroy cases.
    void OnDestroy() override {
        if (!onDisable) Move();
    }
};

// Picks the hook that tries the move and the way the walk is begun. The combination of a move on
// destroy with a plain deactivation is left out, as no destroy hook runs then.
struct MoveCase {
    const char* name;
    bool onDisable;
    bool byDestroy;  // else by deactivation
};

class WalkGuard : public ::testing::TestWithParam<MoveCase> {
protected:
    void SetUp() override { Counted::destroyed = &destroyed; }
    void TearDown() override { Counted::destroyed = nullptr; }
    std::vector<std::string> destroyed;
    kn::Engine engine{std::make_unique<kn::FixedStepClock>(0.1)};
    kn::Scene& scene = engine.CreateScene("test");
};

TEST_P(WalkGuard, MovingASiblingDuringTheHookPassIsRefusedWithTheFix) {
    const MoveCase& c = GetParam();
    kn::GameObject* parent = scene.CreateObject("parent");
    kn::GameObject* elsewhere = scene.CreateObject("elsewhere");
    kn::GameObject* a = parent->CreateChild("a");
    kn::GameObject* b = parent->CreateChild("b");
    kn::GameObject* d = parent->CreateChild("d");
    // The parent gets no counter, so the destroy cases expect 3 entries, not 4.
    for (kn::GameObject* o : {a, b, d}) o->AddComponent<Counted>();
    auto* mover = d->AddComponent<Mover>();
    mover->onDisable = c.onDisable;
    mover->target = a;  // a sibling the walk has not reached yet, whichever way it walks
    mover->into = elsewhere;

    kn::LogCapture log;
    if (c.byDestroy) {
        engine.Destroy(parent);
        engine.Step();
        EXPECT_EQ(destroyed.size(), 3u) << "every child still destroyed with its hooks";
    } else {
        parent->SetActive(false);
        // The refused move leaves the sibling under its old parent, and the deactivation still
        // reaches it.
        EXPECT_EQ(a->parent(), parent);
        EXPECT_FALSE(a->activeInHierarchy());
    }
    EXPECT_EQ(elsewhere->childCount(), 0);
    EXPECT_TRUE(log.ContainsPrefix(kn::LogLevel::Error, "cannot move 'a' out of its parent while the hooks of 'parent' run"));
    EXPECT_TRUE(log.Contains(kn::LogLevel::Error,
                             "cannot move 'a' out of its parent while the hooks of 'parent' run (it is being "
                             "activated, deactivated or destroyed): destroy objects with Engine::Destroy, which "
                             "waits for the walk to end, or make the change in the next frame (a routine after "
                             "NextFrame)"));

    // Outside a hook pass the same move is allowed.
    if (!c.byDestroy) {
        // Keeps a later disable hook of the mover from trying the move again.
        mover->target = nullptr;
        a->SetParent(elsewhere);
        EXPECT_EQ(elsewhere->childCount(), 1);
    }
}

INSTANTIATE_TEST_SUITE_P(Passes, WalkGuard,
                         ::testing::Values(MoveCase{"DisabledHookOfADestroy", true, true},
                                           MoveCase{"DestroyedHook", false, true},
                                           MoveCase{"DisabledHookOfADeactivation", true, false}),
                         [](const auto& p) { return std::string(p.param.name); });

// Loading a scene from inside a frame would free the objects the frame is walking.
struct Loader : kn::ComponentBase<Loader> {
    // Starts as a pointer that is not null and is not to be followed, so a null found later proves
    // that LoadScene was called and returned null.
    kn::Scene* result = reinterpret_cast<kn::Scene*>(1);
    // Chooses the hook that calls LoadScene: Update while false, OnDestroy once the test sets it.
    bool inDestroy = false;
    void Update() override {
        if (!inDestroy) result = engine()->LoadScene("Other");
    }
    void OnDestroy() override {
        if (inDestroy) result = engine()->LoadScene("Other");
    }
};

TEST(SceneLoadCheck, LoadSceneInsideAFrameIsRefusedWithALogLine) {
    kn::Engine engine(std::make_unique<kn::FixedStepClock>(0.1));
    engine.RegisterScene("Other", [](kn::Scene& s) { s.CreateObject("other"); });
    engine.RegisterScene("First", [](kn::Scene& s) { s.CreateObject("loader")->AddComponent<Loader>(); });
    // Between frames a direct load is allowed and takes effect at once, so the loader can be
    // looked up on the next line.
    ASSERT_NE(engine.LoadScene("First"), nullptr);
    auto* loader = engine.activeScene()->Find("loader")->GetComponent<Loader>();
    kn::LogCapture log;
    engine.Step();
    EXPECT_EQ(loader->result, nullptr);
    EXPECT_EQ(engine.activeScene()->name(), "First");
    EXPECT_TRUE(log.Contains(kn::LogLevel::Error,
                             "scene 'Other' not loaded: LoadScene inside a frame; use LoadSceneAsync, which "
                             "loads it at the start of the next frame"));
    // The loader's Update asks again in this frame, and the scene must outlast that refusal as
    // well.
    engine.Step();  // the frame loop goes on over the same scene
    EXPECT_NE(engine.activeScene()->Find("loader"), nullptr);

    // From the old scene's destroy hooks, while a load between frames replaces it.
    loader->inDestroy = true;
    // This load destroys the old scene, whose loader then calls LoadScene from its destroy hook.
    // The inner call must be refused while the outer one completes. The loader is gone afterwards,
    // so the refusal is read from the log and not from its result field.
    kn::Scene* next = engine.LoadScene("Other");
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(next->name(), "Other");
    EXPECT_NE(next->Find("other"), nullptr);
    EXPECT_TRUE(log.ContainsPrefix(kn::LogLevel::Error,
                                   "scene 'Other' not loaded: LoadScene while the old scene is being destroyed"));
}

}  // namespace
