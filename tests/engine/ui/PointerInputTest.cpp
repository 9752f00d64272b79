/*
 * Checks how pointer input finds the object under a point and which component then gets the event.
 * Tests build layers and boxes by hand, drive presses, moves and releases at given pixels, and
 * mostly compare a shared log with the names they expect, in order. Button taps reach that log
 * through handlers bound by name, while raw down, up and move events are written to it by a
 * recording component. No renderer takes part, so the layers get their target size from the
 * fixture. Positions count from the bottom-left corner, with y going up.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/PointerInput.h"
#include "engine/ui/RectTransform.h"

namespace {

// Counts the handler presses it receives, by name.
class Target : public kn::ComponentBase<Target> {
public:
    std::vector<std::string>* log = nullptr;
    std::string tag;

protected:
    void Awake() override {
        // The lambda holds this and reads log and tag when the button is pressed, so both may be
        // set after the component is added, and a changed tag shows in the next entry. There is no
        // null check: log must point at a vector before the first press.
        RegisterControlHandler("OnButtonClick", [this] { log->push_back(tag); });
    }
};

// Records the raw events of one object.
class Recorder : public kn::ComponentBase<Recorder>,
                 public kn::IPointerDownHandler,
                 public kn::IPointerUpHandler,
                 public kn::IPointerMoveHandler {
public:
    std::vector<std::string>* log = nullptr;
    void OnPointerDown(kn::PointerEventData&) override { log->push_back("down " + gameObject()->name()); }
    void OnPointerUp(kn::PointerEventData&) override { log->push_back("up " + gameObject()->name()); }
    void OnPointerMove(kn::PointerEventData& e) override {
        // The cast drops the fraction, so a move from x 100 to x 400 ends in 300 rather than in
        // the six decimals std::to_string gives a float.
        log->push_back("move " + gameObject()->name() + " " + std::to_string(static_cast<int>(e.delta.x)));
    }
};

class Pointer : public ::testing::Test {
protected:
    // Must stay the first member: scene and input are initialised from it in declaration order,
    // and input is destroyed before it.
    kn::Engine engine;
    kn::Scene& scene = engine.CreateScene("ui");
    kn::PointerInput input{engine};
    std::vector<std::string> log;

    kn::Canvas* Layer(const char* name, kn::CanvasMode mode, int order = 0) {
        kn::GameObject* o = scene.CreateObject(name);
        auto* c = o->AddComponent<kn::Canvas>();
        c->renderMode = mode;
        c->sortingOrder = order;
        c->SetTargetSize(720, 1280);
        o->AddComponent<kn::RectTransform>();
        return c;
    }
    // A 100 x 100 box centred at (x, y) target pixels, with an image and a button bound to a
    // handler that logs `name`.
    kn::Button* Box(const char* name, kn::GameObject* parent, float x, float y) {
        kn::GameObject* o = scene.CreateObject(name, parent);
        auto* rt = o->AddComponent<kn::RectTransform>();
        // Anchor {0, 0} is the parent's bottom-left corner, so (x, y) counts from there. A box at
        // (100, 100) directly in a layer covers 50 to 150 on both axes.
        rt->SetFixed({0, 0}, {100, 100}, {x, y});
        o->AddComponent<kn::UiImage>();
        auto* t = o->AddComponent<Target>();
        t->log = &log;
        t->tag = name;
        auto* b = o->AddComponent<kn::Button>();
        // The name has to match the one Target registers, since the binding is made by string and
        // the compiler can't check it.
        b->AddHandler(t, "OnButtonClick");
        return b;
    }
};

TEST_F(Pointer, ATapRunsTheBoundHandlerOfTheButtonUnderIt) {
    kn::Canvas* layer = Layer("Layer", kn::CanvasMode::Overlay);
    Box("a", layer->gameObject(), 100, 100);
    Box("b", layer->gameObject(), 300, 100);
    input.Tap({310, 90});
    // Box a ends at y = 150, so this tap lands one pixel inside its top edge.
    input.Tap({100, 149});
    input.Tap({500, 500});  // nothing there
    EXPECT_EQ(log, (std::vector<std::string>{"b", "a"}));
}

TEST_F(Pointer, PressAndReleaseMustBeOnTheSameButton) {
    kn::Canvas* layer = Layer("Layer", kn::CanvasMode::Overlay);
    Box("a", layer->gameObject(), 100, 100);
    Box("b", layer->gameObject(), 300, 100);
    input.Press({100, 100});
    input.Move({300, 100});
    // Neither button may log: a had the press but not the release, b the release but not the
    // press.
    input.Release({300, 100});
    EXPECT_TRUE(log.empty());
    // Sliding off and back onto the same button still taps it.
    input.Press({100, 100});
    input.Move({600, 600});
    // The release brings its own position, so no move back over the button is needed first. What
    // counts is the object under the release, not the path the pointer took.
    input.Release({110, 110});
    EXPECT_EQ(log, (std::vector<std::string>{"a"}));
}

TEST_F(Pointer, TheTopMostTargetTakesTheTap) {
    // In the second case the layer made first wins with order 5 against 1, so creation order
    // decides only between equal orders. In the third the overlay wins with order 0 against 9: the
    // render mode is compared before the sorting order.
    struct Case {
        const char* what;
        kn::CanvasMode lowerMode, upperMode;
        int lowerOrder, upperOrder;
        const char* expected;
    } cases[] = {
        {"later layer of the same order", kn::CanvasMode::Overlay, kn::CanvasMode::Overlay, 0, 0, "upper"},
        {"higher sorting order", kn::CanvasMode::Overlay, kn::CanvasMode::Overlay, 5, 1, "lower"},
        {"overlay over the camera image", kn::CanvasMode::Overlay, kn::CanvasMode::Camera, 0, 9, "lower"},
    };
    for (const Case& c : cases) {
        log.clear();
        kn::Canvas* lower = Layer("lowerLayer", c.lowerMode, c.lowerOrder);
        kn::Canvas* upper = Layer("upperLayer", c.upperMode, c.upperOrder);
        Box("lower", lower->gameObject(), 200, 200);
        Box("upper", upper->gameObject(), 200, 200);
        input.Tap({200, 200});
        EXPECT_EQ(log, (std::vector<std::string>{c.expected})) << c.what;
        lower->gameObject()->SetActive(false);  // out of the way of the next case
        upper->gameObject()->SetActive(false);
    }
}

TEST_F(Pointer, ChildrenAndLaterSiblingsLieOnTop) {
    kn::Canvas* layer = Layer("Layer", kn::CanvasMode::Overlay);
    kn::Button* parent = Box("parent", layer->gameObject(), 200, 200);
    kn::GameObject* child = scene.CreateObject("child", parent->gameObject());
    auto* rt = child->AddComponent<kn::RectTransform>();
    // Centred on its parent, the child covers 190 to 210 on both axes, so the tap at (200, 200)
    // meets the child's image before the parent's.
    rt->SetFixed({0.5f, 0.5f}, {20, 20});
    child->AddComponent<kn::UiImage>();  // an image without a handler: the parent's button takes it
    // The sibling covers x 210 to 310 and the parent 150 to 250, which makes 210 to 250 the shared
    // strip. A tap at 245 goes to the sibling because it was created later.
    Box("sibling", layer->gameObject(), 260, 200);
    input.Tap({200, 200});
    input.Tap({245, 200});  // where parent and sibling overlap
    EXPECT_EQ(log, (std::vector<std::string>{"parent", "sibling"}));
}

TEST_F(Pointer, WhatCannotTakeATouchLetsItThrough) {
    kn::Canvas* layer = Layer("Layer", kn::CanvasMode::Overlay);
    Box("below", layer->gameObject(), 200, 200);
    kn::Button* above = Box("above", layer->gameObject(), 200, 200);

    above->gameObject()->GetComponent<kn::UiImage>()->raycastTarget = false;
    input.Tap({200, 200});
    // Each setting is put back before the next one is tried, so every tap that reaches the lower
    // box is explained by one cause alone.
    above->gameObject()->GetComponent<kn::UiImage>()->raycastTarget = true;
    auto* group = above->gameObject()->AddComponent<kn::CanvasGroup>();
    group->blocksRaycasts = false;
    input.Tap({200, 200});
    group->blocksRaycasts = true;
    above->gameObject()->SetActive(false);
    input.Tap({200, 200});
    EXPECT_EQ(log, (std::vector<std::string>{"below", "below", "below"}));
}

TEST_F(Pointer, AButtonThatIsNotInteractableTakesTheTouchAndDoesNothing) {
    kn::Canvas* layer = Layer("Layer", kn::CanvasMode::Overlay);
    Box("below", layer->gameObject(), 200, 200);
    kn::Button* above = Box("above", layer->gameObject(), 200, 200);
    above->interactable = false;
    input.Tap({200, 200});
    above->interactable = true;
    // The group sits on the layer, two steps from any button flag: it switches off the buttons
    // beneath it although above is interactable again.
    layer->gameObject()->AddComponent<kn::CanvasGroup>()->interactable = false;
    input.Tap({200, 200});
    EXPECT_TRUE(log.empty());
    // The result is true although no handler runs, so it can't be read as proof that the click did
    // anything; the log has to be checked as well.
    EXPECT_TRUE(engine.PressControl("above", "OnClick"));  // the scripted tap obeys it too
    EXPECT_TRUE(log.empty());
}

TEST_F(Pointer, MasksClipTheTouchesOfTheirChildren) {
    kn::Canvas* layer = Layer("Layer", kn::CanvasMode::Overlay);
    kn::GameObject* window = scene.CreateObject("window", layer->gameObject());
    window->AddComponent<kn::RectTransform>()->SetFixed({0, 0}, {100, 100}, {100, 100});
    window->AddComponent<kn::Mask>();
    // Half of this box hangs out of the window, to the right.
    Box("inside", window, 100, 50);
    // The window covers 50 to 150 on both axes. The box is centred 100 right and 50 up from the
    // window's corner, at (150, 100), and so spans x 100 to 200. x = 120 lies in both; x = 180
    // lies in the box but outside the mask.
    input.Tap({120, 100});
    input.Tap({180, 100});
    EXPECT_EQ(log, (std::vector<std::string>{"inside"}));
}

TEST_F(Pointer, EventsBubbleToTheNearestHandlerAndReleaseGoesToThePresser) {
    kn::Canvas* layer = Layer("Layer", kn::CanvasMode::Overlay);
    kn::GameObject* a = scene.CreateObject("a", layer->gameObject());
    a->AddComponent<kn::RectTransform>()->SetFixed({0, 0}, {100, 100}, {100, 100});
    a->AddComponent<Recorder>()->log = &log;
    // The object a has no graphic of its own. Its picture child takes the hit, and the event
    // climbs from there to the recorder on a.
    kn::GameObject* picture = scene.CreateObject("picture", a);
    picture->AddComponent<kn::RectTransform>()->StretchToParent();
    picture->AddComponent<kn::UiImage>();
    kn::GameObject* b = scene.CreateObject("b", layer->gameObject());
    b->AddComponent<kn::RectTransform>()->SetFixed({0, 0}, {100, 100}, {400, 100});
    b->AddComponent<kn::UiImage>();
    b->AddComponent<Recorder>()->log = &log;

    input.Press({100, 100});
    // Pointer state exists while the press lasts and is null after the release. The fatal
    // assertion keeps the next two lines from reading through a null pointer.
    ASSERT_NE(input.Pointer(0), nullptr);
    EXPECT_EQ(input.Pointer(0)->pointerPress.get(), a);
    EXPECT_EQ(input.Pointer(0)->rawPointerPress.get(), picture);
    // A move goes to the object now under the pointer, b, with a delta of 400 - 100 = 300. The
    // release still goes to a, which took the press.
    input.Move({400, 100});
    input.Release({400, 100});
    EXPECT_EQ(input.Pointer(0), nullptr);
    EXPECT_EQ(log, (std::vector<std::string>{"down a", "move b 300", "up a"}));
}

TEST_F(Pointer, APressedObjectDestroyedBeforeTheReleaseIsForgotten) {
    kn::Canvas* layer = Layer("Layer", kn::CanvasMode::Overlay);
    kn::Button* a = Box("a", layer->gameObject(), 100, 100);
    input.Press({100, 100});
    engine.Destroy(a->gameObject());
    // A frame runs between the destruction and the release, so the pointer state must cope with a
    // pressed object that is gone. The local a must not be used from here on.
    engine.Step();
    input.Release({100, 100});
    EXPECT_TRUE(log.empty());
}

TEST_F(Pointer, CameraLayersAreHitOnlyWhenTheirCameraIsOnTheScreen) {
    kn::GameObject* cams = scene.CreateObject("cams");
    auto* main = cams->AddComponent<kn::Camera>();
    main->depth = 0;
    auto* other = scene.CreateObject("other")->AddComponent<kn::Camera>();
    other->depth = 1;
    // Order 5 against 0 would put this layer's box on top if sorting alone decided, so the tap
    // reaching the other box shows that the camera is checked too.
    kn::Canvas* offScreen = Layer("offScreen", kn::CanvasMode::Camera, 5);
    offScreen->worldCamera = other;
    kn::Canvas* onScreen = Layer("onScreen", kn::CanvasMode::Camera, 0);
    onScreen->worldCamera = main;
    Box("hidden", offScreen->gameObject(), 200, 200);
    Box("shown", onScreen->gameObject(), 200, 200);
    input.Tap({200, 200});
    EXPECT_EQ(log, (std::vector<std::string>{"shown"}));
}

TEST_F(Pointer, ACopiedButtonCallsItsOwnCopy) {
    kn::Canvas* layer = Layer("Layer", kn::CanvasMode::Overlay);
    auto tmpl = kn::GameObject::CreateTemplate("tmpl");
    tmpl->AddComponent<kn::RectTransform>()->SetFixed({0, 0}, {100, 100}, {100, 100});
    tmpl->AddComponent<kn::UiImage>();
    auto* t = tmpl->AddComponent<Target>();
    t->log = &log;
    t->tag = "template";
    // The handler is bound to the template's own Target. Instantiating has to redirect that
    // binding to the Target of the copy, or the taps below would log "template".
    tmpl->AddComponent<kn::Button>()->AddHandler(t, "OnButtonClick");
    kn::GameObject* copy = scene.Instantiate(*tmpl, layer->gameObject());
    ASSERT_NE(copy, nullptr);
    copy->GetComponent<Target>()->tag = "copy";
    input.Tap({100, 100});
    // The copy keeps the template's name, which is how the scripted press finds it.
    EXPECT_TRUE(engine.PressControl("tmpl", "OnClick"));
    EXPECT_EQ(log, (std::vector<std::string>{"copy", "copy"}));
}

TEST_F(Pointer, ScreenPixelsReachLocalSpaceThroughRotationAndScale) {
    kn::Canvas* layer = Layer("Layer", kn::CanvasMode::Overlay);
    layer->referenceResolution = {360, 640};  // two target pixels a layer unit
    kn::GameObject* o = scene.CreateObject("o", layer->gameObject());
    auto* rt = o->AddComponent<kn::RectTransform>();
    // Turned by 90 degrees, the box reaches 50 units up and down from its centre and 10 to each
    // side. The point 40 units up is therefore a hit, and the one 40 units to the right a miss.
    rt->SetFixed({0.5f, 0.5f}, {100, 20});
    rt->localRotation = 90.0f;
    o->AddComponent<kn::UiImage>();
    kn::Vec2 local;
    ASSERT_TRUE(input.ScreenToLocal(*rt, {360, 640 + 80}, local));
    EXPECT_NEAR(local.x, 40.0f, 1e-3f);  // 80 pixels up is 40 units along the turned x axis
    EXPECT_NEAR(local.y, 0.0f, 1e-3f);
    EXPECT_EQ(input.Raycast({360, 640 + 80}).object, o);
    EXPECT_EQ(input.Raycast({360 + 80, 640}).object, nullptr);  // the box is 20 units wide now
}

}  // namespace
