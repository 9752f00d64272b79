/*
 * Fixes the order in which components receive their hooks, from creation through frames to
 * destruction, and what happens when objects are switched off, copied or destroyed along the way.
 * A Probe writes its tag and the hook's name to a shared event list, and the tests take the list
 * after each action to compare just the events that action caused. Later tests cover text messages
 * from the host, controls pressed by name, and a component that destroys its own object during
 * creation.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "engine/log/Log.h"
#include "engine/scene/Component.h"
#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"

namespace {

// Points at the running test's list, so probes need no link to the fixture. It is null outside a
// test, and probes then record nothing.
std::vector<std::string>* gEvents = nullptr;

struct Probe : kn::ComponentBase<Probe> {
    // The tag tells several probes apart in one list. It is copied with the component, so a copy
    // made from a template reports under the same tag.
    explicit Probe(std::string t = "p") : tag(std::move(t)) {}
    std::string tag;
    int value = 0;
    void Record(const char* what) {
        if (gEvents) gEvents->push_back(tag + "." + what);
    }
    void Awake() override { Record("Awake"); }
    void OnEnable() override { Record("OnEnable"); }
    void Start() override { Record("Start"); }
    void Update() override { Record("Update"); }
    void LateUpdate() override { Record("LateUpdate"); }
    void OnDisable() override { Record("OnDisable"); }
    void OnDestroy() override { Record("OnDestroy"); }
};

class Lifecycle : public ::testing::Test {
protected:
    void SetUp() override { gEvents = &events; }
    void TearDown() override { gEvents = nullptr; }
    // Returns the events so far and leaves the list empty, so the next comparison covers only what
    // happened in between.
    std::vector<std::string> Take() { return std::exchange(events, {}); }
    // Declared ahead of the engine and therefore destroyed after it.
    std::vector<std::string> events;
    kn::Engine engine{std::make_unique<kn::FixedStepClock>(0.1)};
    kn::Scene& scene = engine.CreateScene("test");
};

using Events = std::vector<std::string>;

TEST_F(Lifecycle, HooksOfAnActiveObjectInOrder) {
    auto* p = scene.CreateObject("a")->AddComponent<Probe>();
    // Both hooks run inside AddComponent, without a frame; Start waits for the first frame and
    // comes just before the first Update.
    EXPECT_EQ(Take(), (Events{"p.Awake", "p.OnEnable"}));
    engine.Step();
    EXPECT_EQ(Take(), (Events{"p.Start", "p.Update", "p.LateUpdate"}));
    engine.Step();
    EXPECT_EQ(Take(), (Events{"p.Update", "p.LateUpdate"}));
    engine.Destroy(p->gameObject());  // between frames: at the start of the next one
    EXPECT_TRUE(Take().empty());
    engine.Step();
    EXPECT_EQ(Take(), (Events{"p.OnDisable", "p.OnDestroy"}));
}

TEST_F(Lifecycle, InactiveObjectIsCreatedButNotEnabledUntilActivated) {
    kn::GameObject* o = scene.CreateObject("a");
    o->SetActive(false);
    o->AddComponent<Probe>();
    EXPECT_EQ(Take(), (Events{"p.Awake"}));
    engine.Step();
    EXPECT_TRUE(Take().empty());
    o->SetActive(true);
    EXPECT_EQ(Take(), (Events{"p.OnEnable"}));
    engine.Step();
    EXPECT_EQ(Take(), (Events{"p.Start", "p.Update", "p.LateUpdate"}));
    o->SetActive(false);
    o->SetActive(true);
    engine.Step();
    // Start is missing here: it runs once in the component's life, not after each activation.
    EXPECT_EQ(Take(), (Events{"p.OnDisable", "p.OnEnable", "p.Update", "p.LateUpdate"}));
}

TEST_F(Lifecycle, ParentDeactivationReachesChildrenAndDisabledComponentGetsNoUpdate) {
    kn::GameObject* parent = scene.CreateObject("parent");
    auto* child = parent->CreateChild("child")->AddComponent<Probe>("c");
    engine.Step();
    Take();
    parent->SetActive(false);
    EXPECT_FALSE(child->gameObject()->activeInHierarchy());
    // An object keeps its own active flag when a parent is switched off; only its state in the
    // hierarchy changes.
    EXPECT_TRUE(child->gameObject()->activeSelf());
    EXPECT_EQ(Take(), (Events{"c.OnDisable"}));
    parent->SetActive(true);
    child->SetEnabled(false);
    engine.Step();
    // OnEnable comes from the parent's activation and OnDisable from SetEnabled. The Step adds
    // nothing, as a disabled component gets no updates.
    EXPECT_EQ(Take(), (Events{"c.OnEnable", "c.OnDisable"}));
}

struct Spawner : kn::ComponentBase<Spawner> {
    // Limits the spawning to one object, so the second frame shows only the hooks of the first
    // one.
    bool spawned = false;
    void Update() override {
        if (spawned) return;
        spawned = true;
        gameObject()->scene()->CreateObject("late")->AddComponent<Probe>("late");
    }
};

TEST_F(Lifecycle, ObjectCreatedDuringAFrameStartsBeforeThatFrameEnds) {
    scene.CreateObject("spawner")->AddComponent<Spawner>();
    engine.Step();
    // The new object is started within the frame that created it but gets no Update or LateUpdate
    // until the next one.
    EXPECT_EQ(Take(), (Events{"late.Awake", "late.OnEnable", "late.Start"}));
    engine.Step();
    EXPECT_EQ(Take(), (Events{"late.Update", "late.LateUpdate"}));
}

// Destroys the object in its target field, which here is another object, from inside a frame. Once
// the target is gone the reference reads empty, and later updates return early.
struct SelfDestroyer : kn::ComponentBase<SelfDestroyer> {
    kn::Ref<kn::GameObject> target;
    bool sawTargetAfterDestroy = false;
    void Update() override {
        if (!target) return;
        engine()->Destroy(target.get());
        sawTargetAfterDestroy = static_cast<bool>(target);  // still there within the frame
    }
};

TEST_F(Lifecycle, DestroyTakesEffectAtTheEndOfTheFrameAndRefsReadEmpty) {
    kn::GameObject* victim = scene.CreateObject("victim");
    auto* probe = victim->AddComponent<Probe>();
    victim->CreateChild("kid")->AddComponent<Probe>("kid");
    kn::Ref<kn::GameObject> ref(victim);
    kn::Ref<Probe> probeRef(probe);
    auto* killer = scene.CreateObject("killer")->AddComponent<SelfDestroyer>();
    killer->target = victim;
    Take();
    // The request is made in this frame's update and carried out at its end, unlike a request
    // between frames, which waits for the next frame to start.
    engine.Step();
    EXPECT_TRUE(killer->sawTargetAfterDestroy);
    EXPECT_TRUE(ref == nullptr);
    EXPECT_TRUE(probeRef == nullptr);
    EXPECT_EQ(scene.Find("victim"), nullptr);
    Events e = Take();
    // The victim's own Update ran in that frame (destruction waits for the frame's end);
    // the tree is deactivated first, then destroyed children before their parent.
    Events tail(e.end() - 4, e.end());
    // The two passes run in opposite directions: disabling goes from parent to child, destroying
    // from child to parent.
    EXPECT_EQ(tail, (Events{"p.OnDisable", "kid.OnDisable", "kid.OnDestroy", "p.OnDestroy"}));
}

TEST_F(Lifecycle, DestroyingAComponentLeavesItsObject) {
    kn::GameObject* o = scene.CreateObject("o");
    auto* p = o->AddComponent<Probe>();
    kn::Ref<Probe> ref(p);
    // Takes a component instead of an object, so only that component goes. Its raw pointer dangles
    // after the Step, so the checks use the reference.
    engine.Destroy(p);
    engine.Step();
    EXPECT_TRUE(ref == nullptr);
    EXPECT_EQ(o->GetComponent<Probe>(), nullptr);
    EXPECT_NE(scene.Find("o"), nullptr);
}

struct Linked : kn::ComponentBase<Linked> {
    kn::Ref<kn::GameObject> part;
    // A plain copy of the reference would still point into the template. The map replaces it with
    // the matching object of the new tree, so each copy refers to its own part.
    void OnCloned(const kn::CloneMap& map) override { part = map.Remap(part); }
};

TEST_F(Lifecycle, CopyOfATemplateCopiesTheTreeAndRunsHooksOnlyOnTheCopy) {
    auto tmpl = kn::GameObject::CreateTemplate("fx");
    auto* tp = tmpl->AddComponent<Probe>("copy");
    tp->value = 42;
    kn::GameObject* inner = tmpl->CreateChild("inner");
    // The inactive flag must be carried over to the copy, which is checked further down.
    inner->SetActive(false);
    tmpl->AddComponent<Linked>()->part = inner;
    EXPECT_TRUE(Take().empty()) << "templates run no hooks";

    kn::GameObject* holder = scene.CreateObject("holder");
    kn::GameObject* copy = scene.Instantiate(*tmpl, holder);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->parent(), holder);
    EXPECT_EQ(copy->GetComponent<Probe>()->value, 42);
    EXPECT_NE(copy->GetComponent<Probe>(), tp);
    ASSERT_NE(copy->FindChild("inner"), nullptr);
    EXPECT_FALSE(copy->FindChild("inner")->activeSelf());
    // The remapped reference must lead to the copy's own child, not to the template's.
    EXPECT_EQ(copy->GetComponent<Linked>()->part.get(), copy->FindChild("inner"));
    EXPECT_EQ(Take(), (Events{"copy.Awake", "copy.OnEnable"}));
    engine.Step();
    EXPECT_EQ(Take(), (Events{"copy.Start", "copy.Update", "copy.LateUpdate"}));
}

struct Listener : kn::ComponentBase<Listener> {
    std::vector<std::string> got;
    void Awake() override {
        // The handler captures this component, so it must not be called after the component is
        // gone.
        RegisterMessage("OnScreenFlag", [this](const std::string& a) { got.push_back(a); });
        // Throws on purpose, to show that one failing handler does not keep later messages from
        // being delivered.
        RegisterMessage("Broken", [](const std::string&) { throw std::runtime_error("bad text"); });
    }
};

TEST_F(Lifecycle, HostMessagesArriveBetweenFramesAtTheNamedReceiver) {
    auto* l = scene.CreateObject("PluginInterface")->AddComponent<Listener>();
    kn::LogCapture log;
    engine.SendMessage("PluginInterface", "OnScreenFlag", "1");
    EXPECT_TRUE(l->got.empty()) << "not delivered before the next frame";
    engine.SendMessage("Nobody", "OnScreenFlag", "x");
    engine.SendMessage("PluginInterface", "Unknown", "x");
    engine.SendMessage("PluginInterface", "Broken", "x");
    engine.SendMessage("PluginInterface", "OnScreenFlag", "2");
    engine.Step();
    // Both valid messages arrive in the order they were sent, although three failing ones lie
    // between them.
    EXPECT_EQ(l->got, (std::vector<std::string>{"1", "2"}));
    auto errors = log.Texts(kn::LogLevel::Error);
    // One error for each failing message, in sending order: no such object, no such handler, a
    // handler that throws. The size is asserted first because the entries are read by index.
    ASSERT_EQ(errors.size(), 3u);
    EXPECT_NE(errors[0].find("Nobody"), std::string::npos);
    EXPECT_NE(errors[1].find("Unknown"), std::string::npos);
    EXPECT_NE(errors[2].find("bad text"), std::string::npos);
}

struct SaveButton : kn::ComponentBase<SaveButton> {
    int pressed = 0;
    // Registered in Awake, so the control can be pressed right after AddComponent, before a frame
    // has run.
    void Awake() override { RegisterControlHandler("OnSaveButton", [this] { ++pressed; }); }
};

TEST_F(Lifecycle, ControlsArePressedByObjectAndHandlerName) {
    auto* b = scene.CreateObject("ViewAniamtionUI")->AddComponent<SaveButton>();
    kn::LogCapture log;
    EXPECT_TRUE(engine.PressControl("ViewAniamtionUI", "OnSaveButton"));
    EXPECT_EQ(b->pressed, 1);
    EXPECT_FALSE(engine.PressControl("ViewAniamtionUI", "OnBackButton"));
    b->gameObject()->SetActive(false);
    EXPECT_FALSE(engine.PressControl("ViewAniamtionUI", "OnSaveButton"));
    EXPECT_EQ(b->pressed, 1);
    // Two presses fail and log an error each: one names an unknown handler, the other an object
    // that is inactive. Neither reaches the counter.
    EXPECT_EQ(log.Texts(kn::LogLevel::Error).size(), 2u);
}

struct SelfRemover : kn::ComponentBase<SelfRemover> {
    // Runs while AddComponent is still at work on this object, so the request must be deferred
    // rather than carried out on the spot.
    void Awake() override { engine()->Destroy(gameObject()); }
};

TEST_F(Lifecycle, AComponentMayDestroyItsOwnObjectWhileItIsBeingCreated) {
    kn::GameObject* o = scene.CreateObject("duplicate");
    kn::Ref<kn::GameObject> ref(o);
    auto* p = o->AddComponent<Probe>("after");
    o->AddComponent<SelfRemover>();  // must not pull the object away under AddComponent
    // The object and the probe added earlier stay valid until the next Step, which then removes
    // them.
    ASSERT_TRUE(ref);
    EXPECT_NE(p->gameObject(), nullptr);
    engine.Step();
    EXPECT_TRUE(ref == nullptr);
}

}  // namespace
