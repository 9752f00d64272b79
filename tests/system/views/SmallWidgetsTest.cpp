// The editing screen's small components: the drag rules, the frame-time display, the timed
// sound, the spins, pulses and fades of decorative objects, the splash switch, the text-fitting
// demo and the mesh turned inside out.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/animation/AnimationPlayer.h"
#include "engine/media/audio/AudioClip.h"
#include "engine/media/audio/AudioPlayer.h"
#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/MeshCollider.h"
#include "engine/scene/MeshFilter.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/InputField.h"
#include "engine/ui/PointerInput.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiText.h"
#include "system/views/Demo.h"
#include "system/views/FPS.h"
#include "system/views/FadeEffect.h"
#include "system/views/FullSplashAnimator.h"
#include "system/views/MouseDragBehaviour.h"
#include "system/views/PlayerScript.h"
#include "system/views/ReverseNormals.h"
#include "system/views/RotattionEffect.h"
#include "system/views/ScaleEffect.h"
#include "system/views/SlideMenu.h"
#include "system/views/SoundPlayTime.h"
#include "system/views/ViewAnimation.h"
#include "system/views/randomParticleRotation.h"
#include "system/views/rotation.h"

namespace kinora {
namespace {

// Builds small scenes in code, drives them by hand and checks what each component leaves on a
// rectangle, a text, a mesh or a play counter. A test creates its objects through the fixture's
// scene, sets the component's fields, then moves time forward with engine.Step() or sends pointer
// events, and reads the result directly. Where a component acts on activation, the object is
// switched off while it is set up and switched on afterwards. The fixture's clock advances by a
// fixed step, so elapsed time depends on the number of steps and not on the speed of the machine.
class SmallWidgets : public ::testing::Test {
protected:
    SmallWidgets() : engine(std::make_unique<kn::FixedStepClock>(kStep)) {}
    static constexpr double kStep = 0.125;  // exact in binary: timers add up without drift

    // An overlay layer of 720 x 1280 pixels, one unit a pixel, origin at its centre.
    kn::GameObject* Layer() {
        kn::GameObject* o = scene.CreateObject("Layer");
        auto* c = o->AddComponent<kn::Canvas>();
        c->renderMode = kn::CanvasMode::Overlay;
        c->SetTargetSize(720, 1280);
        o->AddComponent<kn::RectTransform>();
        return o;
    }
    // The anchor is the parent's centre, so for a direct child of the layer `at` uses the same
    // coordinates that ScreenOf takes, and a press at ScreenOf(at) lands on the middle of the box.
    kn::GameObject* Box(const char* name, kn::GameObject* parent, kn::Vec2 at, kn::Vec2 size = {100, 100}) {
        kn::GameObject* o = scene.CreateObject(name, parent);
        o->AddComponent<kn::RectTransform>()->SetFixed({0.5f, 0.5f}, size, at);
        o->AddComponent<kn::UiImage>();
        return o;
    }
    // Turns seconds into whole steps: 1.0 gives 8 and 0.5 gives 4. Pass multiples of kStep,
    // because anything else is rounded to the nearest step and the test covers a slightly
    // different time.
    void StepFor(double seconds) {
        const int frames = static_cast<int>(std::lround(seconds / kStep));
        for (int i = 0; i < frames; ++i) engine.Step();
    }

    // Must stay declared above `scene`, whose initialiser calls CreateScene on it; members are
    // initialised in declaration order.
    kn::Engine engine;
    kn::Scene& scene = engine.CreateScene("Theme1");
};

// Screen (720 x 1280, y up) of a point of the layer's local space (origin at its centre).
kn::Vec2 ScreenOf(kn::Vec2 local) { return {local.x + 360.0f, local.y + 640.0f}; }

// Each case drags the object from the origin to one point and checks whether it arrived. A refused
// drag has to leave it at the origin, not at the nearest allowed point.
TEST_F(SmallWidgets, AnEffectObjectFollowsADragOnlyStrictlyInsideTheBoundsOfTheMenusState) {
    kn::GameObject* layer = Layer();
    kn::GameObject* base = scene.CreateObject("ViewAnimation");
    base->AddComponent<ViewAnimation>()->canvasRefrence = layer->GetComponent<kn::Canvas>();
    auto* menu = scene.CreateObject("SlideMenu")->AddComponent<SlideMenu>();
    kn::GameObject* effect = Box("equalizer", layer, {0, 0});
    effect->AddComponent<MouseDragBehaviour>();
    effect->SetActive(false);
    effect->SetActive(true);  // the layer comes from the base view on activation
    engine.Step();
    kn::PointerInput input{engine};
    auto* rect = effect->GetComponent<kn::RectTransform>();

    struct Case {
        SideMenuState state;
        kn::Vec2 to;
        bool follows;
    };
    // The pairs sit on either side of a limit. While open, y = -349 is accepted and -350 refused;
    // while closed, x = -199 is accepted and -200 refused, and y = 899 is accepted and 900
    // refused. The point {150, 0} appears in both states to show that the menu alone changes the
    // answer. The limits are not the screen's edges: {-199, 899} is screen point (161, 1539),
    // above the 1280 pixels, and still followed.
    const Case cases[] = {
        {SideMenuState::Open, {150, 0}, false},    {SideMenuState::Closed, {150, 0}, true},
        {SideMenuState::Open, {99, -349}, true},   {SideMenuState::Open, {0, -350}, false},
        {SideMenuState::Closed, {0, 900}, false},  {SideMenuState::Closed, {-200, 0}, false},
        {SideMenuState::Closed, {-199, 899}, true}, {SideMenuState::Closed, {0, -901}, false},
    };
    for (const Case& k : cases) {
        menu->slideMenuState = k.state;
        // An accepted drag leaves the object displaced, so without this reset the next press at
        // the origin would start from the wrong place.
        rect->anchoredPosition = {0, 0};
        input.Press(ScreenOf({0, 0}));
        input.Move(ScreenOf(k.to));  // one move past the threshold: the drag begins there
        input.Release(ScreenOf(k.to));
        const kn::Vec2 expected = k.follows ? k.to : kn::Vec2{0, 0};
        EXPECT_NEAR(rect->anchoredPosition.x, expected.x, 0.01) << k.to.x << "," << k.to.y;
        EXPECT_NEAR(rect->anchoredPosition.y, expected.y, 0.01) << k.to.x << "," << k.to.y;
    }
    // Each activation puts it back where it was created.
    rect->anchoredPosition = {120, 40};
    effect->SetActive(false);
    effect->SetActive(true);
    EXPECT_FLOAT_EQ(rect->anchoredPosition.x, 0.0f);
}

// Positions are those of the centre; the box is 100 wide and the layer reaches 360 to the right,
// so a centre beyond x = 310 puts the right edge outside.
TEST_F(SmallWidgets, ADragThatWouldPutACornerOffTheScreenDoesNotMoveTheObject) {
    kn::GameObject* layer = Layer();
    kn::GameObject* o = Box("sticker", layer, {250, 0});  // right edge at 300 of 360
    o->AddComponent<PlayerScript>();
    engine.Step();
    kn::PointerInput input{engine};
    auto* rect = o->GetComponent<kn::RectTransform>();
    input.Press(ScreenOf({250, 0}));
    input.Move(ScreenOf({235, 0}));  // the drag begins here: measured from this point on
    EXPECT_NEAR(rect->anchoredPosition.x, 250.0f, 0.01);
    input.Move(ScreenOf({185, 0}));  // 50 left
    EXPECT_NEAR(rect->anchoredPosition.x, 200.0f, 0.01);
    input.Move(ScreenOf({305, 0}));  // 120 right: the right edge would be at 360 + 10
    EXPECT_NEAR(rect->anchoredPosition.x, 200.0f, 0.01) << "that event moved nothing";
    // Tells the two possible reference points apart. From the refused event at 305 the move is -50
    // and gives 150; from the last accepted one at 185 it would be +70 and give 270, which also
    // fits on the screen.
    input.Move(ScreenOf({255, 0}));  // measured from the last event: 50 back left
    EXPECT_NEAR(rect->anchoredPosition.x, 150.0f, 0.01);
    input.Move(ScreenOf({300, 0}));  // 45 right: the right edge reaches 245, inside
    EXPECT_NEAR(rect->anchoredPosition.x, 195.0f, 0.01);
    input.Release(ScreenOf({300, 0}));
}

TEST_F(SmallWidgets, TheFrameTimeSettlesAndReadsInMillisecondsAndFramesASecond) {
    struct Case {
        float deltaTime;
        const char* text;
    };
    // Format is checked alone first, since it needs no engine. For 0.0125 s it gives 12.5 ms and 1
    // / 0.0125 = 80 fps; a zero time has to read as 0 fps instead of a division by zero.
    for (const Case& k : {Case{1.0f / 60.0f, "16.7 ms (60 fps)"}, Case{1.0f / 30.0f, "33.3 ms (30 fps)"},
                          Case{0.0125f, "12.5 ms (80 fps)"}, Case{0.0f, "0.0 ms (0 fps)"}})
        EXPECT_EQ(FPS::Format(k.deltaTime), k.text) << k.deltaTime;

    // A separate engine, because the fixture's step of 0.125 s would settle at 8 fps.
    kn::Engine sixty{std::make_unique<kn::FixedStepClock>(1.0 / 60.0)};
    kn::Scene& s = sixty.CreateScene("fps");
    kn::GameObject* layer = s.CreateObject("Layer");
    layer->AddComponent<kn::Canvas>()->SetTargetSize(720, 1280);
    layer->AddComponent<kn::RectTransform>();
    kn::GameObject* o = s.CreateObject("FPS", layer);
    o->AddComponent<kn::RectTransform>();
    auto* label = o->AddComponent<kn::UiText>();
    auto* fps = o->AddComponent<FPS>();
    fps->label = label;
    sixty.Step();
    EXPECT_NE(label->text, "16.7 ms (60 fps)") << "the smoothing starts from 0";
    // Two more seconds of equal frames bring the smoothed value close enough to 1/60 s for the
    // rounded text to match.
    for (int i = 0; i < 120; ++i) sixty.Step();
    EXPECT_EQ(label->text, "16.7 ms (60 fps)");
    // 1280 * 2 / 100 is 25.6, so the expected 25 shows that the fraction is dropped and not
    // rounded up to 26.
    EXPECT_FLOAT_EQ(label->fontSize, 25.0f) << "1280 * 2 / 100, whole pixels";
}

// One set of settings with the outcome it must give: the times of the plays and whether the
// component is gone at the end of the run.
struct SoundCase {
    bool playOnAwake, loopCheck;
    float waitTime, loopWaitTime;
    std::vector<double> plays;  // seconds since the start at each play
    bool removed;
};

class TimedSound : public SmallWidgets, public ::testing::WithParamInterface<SoundCase> {};

TEST_P(TimedSound, PlaysAtTheTimesItsSettingsGive) {
    const SoundCase& k = GetParam();
    kn::GameObject* o = scene.CreateObject("sound");
    // Kept inactive until the settings and the clip are in place, so that activation with
    // playOnAwake already finds them.
    o->SetActive(false);
    o->AddComponent<kn::AudioPlayer>();
    auto* sound = o->AddComponent<SoundPlayTime>();
    sound->playOnAwake = k.playOnAwake;
    sound->loopCheck = k.loopCheck;
    sound->waitTime = k.waitTime;
    sound->loopWaitTime = k.loopWaitTime;
    sound->sound01 = kn::AudioClip::FromMono("tick", std::vector<float>(480, 0.0f));
    // The component may remove itself during the loop. This reference then tests as null, whereas
    // the raw pointer `sound` would dangle and must not be used after activation.
    kn::Ref<SoundPlayTime> ref = sound;
    o->SetActive(true);
    const double start = engine.time().time;
    std::vector<double> at;
    int seen = 0;
    bool gone = false;
    // 110 steps are 13.75 s: long enough for the plays expected at 12 s, and short of the next
    // ones, due at 16 s and 17 s.
    for (int frame = 0; frame < 110; ++frame) {
        engine.Step();
        // The counter is compared with its last known value, so a play is recorded once, in the
        // step where the count rises.
        if (SoundPlayTime* s = ref.get(); s && s->plays() > seen) {
            seen = s->plays();
            at.push_back(engine.time().time - start);
        } else if (!ref && !gone) {
            // It removes itself only right after a play, at the end of that frame.
            gone = true;
            // The count can no longer be read once the component is gone, so its disappearance
            // stands for the last play. With a wait of 2 s and no loop, this is the single entry
            // in `at`.
            at.push_back(engine.time().time - start);
        }
    }
    // Has to be fatal: the loop below indexes k.plays by the size of `at`.
    ASSERT_EQ(at.size(), k.plays.size());
    // Times are read after a step has finished, so a play may be seen up to one step away from its
    // nominal time; the small extra absorbs rounding.
    for (size_t i = 0; i < at.size(); ++i) EXPECT_NEAR(at[i], k.plays[i], kStep + 1e-6) << "play " << i;
    EXPECT_EQ(!ref, k.removed);
}

// The first case waits 2 s and then repeats every 5 s, giving 2, 7 and 12. The third has the same
// 2 s wait but plays at 0, so playOnAwake passes over waitTime. The cases with loopCheck off play
// once and expect removal.
INSTANTIATE_TEST_SUITE_P(
    Settings, TimedSound,
    ::testing::Values(SoundCase{false, true, 2.0f, 5.0f, {2.0, 7.0, 12.0}, false},
                      SoundCase{false, false, 2.0f, 5.0f, {2.0}, true},
                      SoundCase{true, false, 2.0f, 5.0f, {0.0}, true},
                      SoundCase{true, true, 0.0f, 4.0f, {0.0, 4.0, 8.0, 12.0}, false}));

TEST_F(SmallWidgets, ASecondClickOnSpinsTwiceAsFastUntilClickOffStopsBoth) {
    kn::GameObject* layer = Layer();
    kn::GameObject* o = Box("wheel", layer, {0, 0});
    auto* spin = o->AddComponent<rotation>();
    spin->zRotation = 1.0f;
    auto* rect = o->GetComponent<kn::RectTransform>();
    kn::Engine& e = engine;
    (void)e;
    engine.Step();  // Start: the first timer and its first step at once
    // Measured after the starting step, so that the turn made by the start itself does not count
    // towards the first second.
    const float first = rect->localRotation;
    StepFor(1.0);
    const float one = rect->localRotation - first;
    // Gives the later comparison its force: with one second's turn above 3, a single timer would
    // miss twice that value by more than the tolerance of 2.
    ASSERT_GT(one, 3.0f);
    spin->clickOn();
    EXPECT_EQ(spin->timers(), 2);
    const float before = rect->localRotation;
    StepFor(1.0);
    EXPECT_NEAR(rect->localRotation - before, 2.0f * one, 2.0f) << "two timers";
    spin->clickOff();
    const float stopped = rect->localRotation;
    StepFor(1.0);
    EXPECT_FLOAT_EQ(rect->localRotation, stopped);
    // Deactivation cancels them too; activation does not restart them (only the start does).
    spin->clickOn();
    o->SetActive(false);
    o->SetActive(true);
    const float again = rect->localRotation;
    // A whole second has to pass here, since a timer that had survived would show only when time
    // moves on.
    StepFor(1.0);
    EXPECT_FLOAT_EQ(rect->localRotation, again);
    EXPECT_EQ(spin->timers(), 0);
}

TEST_F(SmallWidgets, RotationsPulsesAndFadesOfDecorativeObjects) {
    kn::GameObject* layer = Layer();
    kn::GameObject* spinner = Box("spinner", layer, {0, 0});
    auto* turn = spinner->AddComponent<RotattionEffect>();
    // At 360 degrees a second, one step turns it by 45 degrees, which is why the checks below
    // allow a wide margin.
    turn->endValueV3[2] = 720.0f;  // twice round in 2 s, linear, restarting
    kn::GameObject* pulse = Box("pulse", layer, {0, 0});
    auto* scale = pulse->AddComponent<ScaleEffect>();
    scale->offset = 0.5f;
    scale->delay = 1.0f;
    scale->loopType = kn::LoopType::Yoyo;
    kn::GameObject* faded = Box("faded", layer, {0, 0});
    // The group is added before the effect because the alpha is checked right after the effect's
    // creation, with no step between.
    auto* group = faded->AddComponent<kn::CanvasGroup>();
    faded->AddComponent<FadeEffect>();
    EXPECT_FLOAT_EQ(group->alpha, 0.0f) << "transparent from its creation";

    engine.Step();
    StepFor(1.0);
    const auto* spinRect = spinner->GetComponent<kn::RectTransform>();
    EXPECT_NEAR(spinRect->localRotation, 360.0f, 40.0f) << "the whole angle, past 360";
    EXPECT_NEAR(pulse->GetComponent<kn::RectTransform>()->localScale.x, 1.0f, 0.05f);
    EXPECT_NEAR(group->alpha, 1.0f, 0.02f);
    StepFor(1.0);
    EXPECT_NEAR(pulse->GetComponent<kn::RectTransform>()->localScale.x, 0.5f, 0.05f) << "back and forth";
    // About 2.5 s have now passed. A restarted pass stands near 180 degrees, while one that
    // carried on from the last would be near 900, so 400 separates the two.
    StepFor(0.5);
    EXPECT_LT(spinRect->localRotation, 400.0f) << "each pass starts again from 0";

    faded->SetActive(false);
    EXPECT_FLOAT_EQ(group->alpha, 0.0f) << "at once";
    faded->SetActive(true);
    StepFor(0.5);
    EXPECT_GT(group->alpha, 0.1f);
    EXPECT_LT(group->alpha, 0.99f) << "fading in again";
}

// No step is taken in this test: the instance is set as soon as the component is added, and both
// switches act within the call.
TEST_F(SmallWidgets, TheSplashSwitchesItsAnimationWithIt) {
    kn::GameObject* o = scene.CreateObject("FullSplashAnimator");
    auto* splash = o->AddComponent<FullSplashAnimator>();
    splash->animator = o->AddComponent<kn::AnimationPlayer>();
    // The splash is a child, so hiding it leaves the object that carries the component and the
    // animation player active; the player is therefore switched separately.
    splash->fullSplash = scene.CreateObject("splash", o);
    EXPECT_EQ(FullSplashAnimator::instance.get(), splash);
    splash->HideFullSplash();
    EXPECT_FALSE(splash->fullSplash->activeSelf());
    EXPECT_FALSE(splash->animator->enabled());
    splash->ShowFullSplash();
    EXPECT_TRUE(splash->fullSplash->activeSelf());
    EXPECT_TRUE(splash->animator->enabled());
}

TEST_F(SmallWidgets, RandomTurnsOnlyAboutTheChosenAxesEachActivation) {
    kn::GameObject* layer = Layer();
    kn::GameObject* o = Box("spark", layer, {0, 0});
    o->SetActive(false);
    auto* turn = o->AddComponent<randomParticleRotation>();
    turn->x = true;
    auto* rect = o->GetComponent<kn::RectTransform>();
    o->SetActive(true);
    EXPECT_FLOAT_EQ(rect->localRotation, 0.0f) << "z not chosen";
    EXPECT_GE(turn->xAngle, 0.0f);
    EXPECT_LT(turn->xAngle, 360.0f);
    turn->x = false;
    turn->z = true;
    std::vector<float> seen;
    for (int i = 0; i < 4; ++i) {
        // The turn is added to the angle already there, so each draw is found as a difference and
        // not read from the rotation itself.
        const float before = rect->localRotation;
        o->SetActive(false);
        o->SetActive(true);
        const float added = rect->localRotation - before;
        EXPECT_GE(added, 0.0f);
        EXPECT_LT(added, 360.0f);
        seen.push_back(added);
    }
    // Fails only if all four draws are equal; a chance repeat of two or three is accepted.
    EXPECT_FALSE(seen[0] == seen[1] && seen[1] == seen[2] && seen[2] == seen[3]) << "random each time";
}

TEST_F(SmallWidgets, TheDemoTakesTheTypedTextAndWidensItsRectangleAFrameLater) {
    kn::GameObject* layer = Layer();
    kn::GameObject* box = Box("box", layer, {0, 0}, {200, 80});
    kn::GameObject* label = Box("label", box, {0, 0}, {260, 60});
    auto* text = label->AddComponent<kn::UiText>();
    auto* field = scene.CreateObject("field", layer)->AddComponent<kn::InputField>();
    auto* demo = box->AddComponent<Demo>();
    demo->rect = box->GetComponent<kn::RectTransform>();
    demo->text = text;
    demo->inputField = field;
    engine.Step();
    field->SetText("fits?");
    // Two effects at different times: the text is copied during the call, while the new width
    // appears in the step that follows. The height stays as it was.
    demo->done();
    EXPECT_EQ(text->text, "fits?");
    EXPECT_FLOAT_EQ(demo->rect->Size().x, 200.0f) << "not before the next frame";
    engine.Step();
    EXPECT_FLOAT_EQ(demo->rect->Size().x, 760.0f);
    EXPECT_FLOAT_EQ(demo->rect->Size().y, 80.0f);
}

TEST_F(SmallWidgets, ReversedNormalsPointInwardAndTrianglesWindTheOtherWay) {
    auto mesh = std::make_shared<kn::Mesh>();
    mesh->vertices = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}};
    mesh->normals = {{0, 0, 1}, {0, 0, 1}, {0, 1, 0}, {1, 0, 0}};
    // Two submeshes, so that a reversal applied to the first one alone would be noticed.
    mesh->SetTriangles({0, 1, 2, 2, 1, 3}, 0);
    mesh->SetTriangles({3, 2, 1}, 1);
    kn::GameObject* o = scene.CreateObject("dome");
    o->SetActive(false);
    o->AddComponent<kn::MeshFilter>()->mesh = mesh;
    auto* collider = o->AddComponent<kn::MeshCollider>();
    o->AddComponent<ReverseNormals>();
    o->SetActive(true);
    engine.Step();
    const std::shared_ptr<kn::Mesh>& flipped = o->GetComponent<kn::MeshFilter>()->mesh;
    // The first two indices of each triangle change places: 0, 1, 2 becomes 1, 0, 2 and 2, 1, 3
    // becomes 1, 2, 3. That reverses the winding and keeps the third index where it was.
    EXPECT_EQ(flipped->GetTriangles(0), (std::vector<uint32_t>{1, 0, 2, 1, 2, 3}));
    EXPECT_EQ(flipped->GetTriangles(1), (std::vector<uint32_t>{2, 3, 1}));
    EXPECT_EQ(flipped->normals[0], (kn::Vec3{0, 0, -1}));
    EXPECT_EQ(flipped->normals[3], (kn::Vec3{-1, 0, 0}));
    // Compares the pointers, so the collider must hold the very mesh that the filter now shows,
    // not an equal copy.
    EXPECT_EQ(collider->sharedMesh, flipped);
    EXPECT_EQ(mesh->GetTriangles(0), (std::vector<uint32_t>{0, 1, 2, 2, 1, 3})) << "the original is kept";
}

}  // namespace
}  // namespace kinora
