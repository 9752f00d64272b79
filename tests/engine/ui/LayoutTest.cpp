/*
 * Checks where rectangles end up under a canvas, against positions worked out by hand with y
 * pointing up. The layout tests set anchors, pivot, offset, rotation and scale, then read back
 * size and world position; no renderer is needed. Changing the parent is tested both with and
 * without keeping the world position. A separate test at the end runs a camera's hooks while they
 * change their own list.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"

namespace {

class Layout : public ::testing::Test {
protected:
    kn::Engine engine;
    kn::Scene& scene = engine.CreateScene("ui");
    kn::GameObject* layer = scene.CreateObject("Canvas");
    kn::Canvas* canvas = layer->AddComponent<kn::Canvas>();
    kn::RectTransform* root = layer->AddComponent<kn::RectTransform>();

    // Without a parent the element goes directly under the canvas.
    kn::RectTransform* Element(const char* name, kn::GameObject* parent = nullptr) {
        return scene.CreateObject(name, parent ? parent : layer)->AddComponent<kn::RectTransform>();
    }
    void SetUp() override { canvas->SetTargetSize(720, 1280); }
};

void ExpectNear(kn::Vec2 got, kn::Vec2 want) {
    EXPECT_NEAR(got.x, want.x, 1e-3f);
    EXPECT_NEAR(got.y, want.y, 1e-3f);
}

TEST_F(Layout, AnchorsPivotAndSizeInTargetPixels) {
    struct Case {
        kn::Vec2 anchorMin, anchorMax, pivot, position, sizeDelta;
        kn::Vec2 size, worldPivot;
    } cases[] = {
        // centred fixed box
        {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {100, 50}, {100, 50}, {360, 640}},
        // stretched to the layer with a 10-unit margin
        {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-20, -20}, {700, 1260}, {360, 640}},
        // top-left corner, pivot at its own top-left, moved right and down
        {{0, 1}, {0, 1}, {0, 1}, {20, -30}, {200, 100}, {200, 100}, {20, 1250}},
        // bottom strip stretched horizontally
        {{0, 0}, {1, 0}, {0.5f, 0}, {0, 40}, {0, 120}, {720, 120}, {360, 40}},
    };
    // In the second case the anchors span 720 × 1280 and sizeDelta adds -20 to each side length,
    // giving 700 × 1260. In the third the anchor 0, 1 lies at 0, 1280, and the offset 20, -30 puts
    // the pivot at 20, 1250.
    for (const Case& c : cases) {
        kn::RectTransform* e = Element("e");
        e->anchorMin = c.anchorMin;
        e->anchorMax = c.anchorMax;
        e->pivot = c.pivot;
        e->anchoredPosition = c.position;
        e->sizeDelta = c.sizeDelta;
        ExpectNear(e->Size(), c.size);
        ExpectNear(e->WorldPosition(), c.worldPivot);
        engine.Destroy(e->gameObject());
    }
}

TEST_F(Layout, ReferenceResolutionScalesTheLayer) {
    canvas->referenceResolution = {720, 1280};
    canvas->SetTargetSize(360, 640);
    EXPECT_FLOAT_EQ(canvas->ScaleFactor(), 0.5f);
    kn::RectTransform* e = Element("e");
    e->SetFixed({1, 1}, {100, 100}, {-50, -50});
    // Size stays in the layer's own units, while the world position is in target pixels: the
    // corner 720, 1280 less 50 is 670, 1230, and the factor 0.5 makes it 335, 615.
    ExpectNear(e->Size(), {100, 100});
    ExpectNear(e->WorldPosition(), {335, 615});
}

TEST_F(Layout, NestedRotationAndScaleAndTheWorldPositionKeptOnReparent) {
    kn::RectTransform* a = Element("a");
    a->SetFixed({0.5f, 0.5f}, {200, 200}, {100, 0});
    a->localRotation = 90;
    a->localScale = {2, 2};
    kn::RectTransform* child = Element("child", a->gameObject());
    // The centre of a lies at 360 + 100 = 460, 640. The child's offset 10, 0 becomes 0, 20 there,
    // hence 460, 660 below.
    child->SetFixed({0.5f, 0.5f}, {10, 10}, {10, 0});
    // 10 units right in a's space: rotated to up, doubled.
    ExpectNear(child->WorldPosition(), {460, 660});

    kn::RectTransform* b = Element("b");
    b->SetFixed({0, 0}, {50, 50}, {30, 30});
    // Keeps the world position by default. As b is neither turned nor scaled, the child has to
    // take over a's 90 degrees and factor 2 as its own local values.
    child->gameObject()->SetParent(b->gameObject());
    ExpectNear(child->WorldPosition(), {460, 660});
    EXPECT_NEAR(child->localRotation, 90, 1e-3);
    ExpectNear(child->localScale, {2, 2});

    kn::RectTransform* d = Element("d", a->gameObject());
    d->SetFixed({0.5f, 0.5f}, {10, 10}, {0, 0});
    // Here d moves from a's centre to b's, since its local offset of 0, 0 is left alone.
    d->gameObject()->SetParent(b->gameObject(), false);
    // Without keeping the world position, the local one stays.
    ExpectNear(d->WorldPosition(), {30, 30});
}

}  // namespace

namespace {

TEST(CameraHooks, AHookMayRemoveItselfAndAddAnotherWhileTheyRun) {
    kn::Engine engine;
    kn::Camera* camera = engine.CreateScene("c").CreateObject("cam")->AddComponent<kn::Camera>();
    std::vector<std::string> calls;
    // Declared first because the hook needs its own id, which is known only once AddAfterRender
    // has returned.
    int self = 0;
    self = camera->AddAfterRender([&](kn::Camera& c) {
        calls.push_back("once");
        c.RemoveAfterRender(self);
        c.AddAfterRender([&](kn::Camera&) { calls.push_back("added"); });
    });
    camera->AddAfterRender([&](kn::Camera&) { calls.push_back("always"); });
    camera->RunAfterRender();
    camera->RunAfterRender();
    // In the first run "once" removes itself without "always" being skipped, and the hook it adds
    // has to wait. The second run calls "always" and then the added one.
    EXPECT_EQ(calls, (std::vector<std::string>{"once", "always", "always", "added"}));
}

}  // namespace
