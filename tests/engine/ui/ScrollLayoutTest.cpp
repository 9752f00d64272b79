#include <gtest/gtest.h>

#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/HorizontalLayoutGroup.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/VerticalLayoutGroup.h"

namespace {

// A 300-unit viewport at the layer's left edge, with a strip anchored to its left edge.
class Strip : public ::testing::Test {
protected:
    kn::Engine engine;
    kn::Scene& scene = engine.CreateScene("ui");
    kn::GameObject* layerObject = scene.CreateObject("Layer");
    kn::Canvas* layer = layerObject->AddComponent<kn::Canvas>();
    kn::GameObject* viewObject = scene.CreateObject("view", layerObject);
    kn::RectTransform* view = viewObject->AddComponent<kn::RectTransform>();
    kn::ScrollRect* scroll = viewObject->AddComponent<kn::ScrollRect>();
    kn::GameObject* contentObject = scene.CreateObject("content", viewObject);
    kn::RectTransform* content = contentObject->AddComponent<kn::RectTransform>();
    kn::HorizontalLayoutGroup* row = contentObject->AddComponent<kn::HorizontalLayoutGroup>();

    void SetUp() override {
        layerObject->AddComponent<kn::RectTransform>();
        layer->SetTargetSize(720, 1280);
        view->SetFixed({0, 0.5f}, {300, 100});
        view->pivot = {0, 0.5f};
        content->anchorMin = {0, 0};
        content->anchorMax = {0, 1};
        content->pivot = {0, 0.5f};
        content->sizeDelta = {0, 0};
        scroll->content = content;
    }
    kn::RectTransform* Item(float width, bool active = true) {
        kn::GameObject* o = scene.CreateObject("item", contentObject);
        auto* rt = o->AddComponent<kn::RectTransform>();
        rt->SetFixed({0.5f, 0.5f}, {width, 80});
        o->SetActive(active);
        return rt;
    }
};

TEST_F(Strip, TheRowPlacesActiveChildrenLeftToRightAndFitsItsWidth) {
    row->spacing = 10;
    row->paddingLeft = 5;
    row->paddingRight = 7;
    kn::RectTransform* a = Item(100);
    Item(999, false);  // inactive: no room kept for it
    kn::RectTransform* b = Item(50);
    kn::RectTransform* c = Item(100);
    row->Arrange();
    EXPECT_NEAR(content->Size().x, 5 + 100 + 10 + 50 + 10 + 100 + 7, 1e-3f);
    // Left edges in the content's space (its pivot is its left edge).
    EXPECT_NEAR(a->localPosition().x - 50, 5, 1e-3f);
    EXPECT_NEAR(b->localPosition().x - 25, 115, 1e-3f);
    EXPECT_NEAR(c->localPosition().x - 50, 175, 1e-3f);
    EXPECT_NEAR(b->localPosition().y, 0, 1e-3f);  // vertically centred
}

TEST_F(Strip, NormalisedPositionRunsFromTheLeftEdgeToTheRightEdge) {
    for (int i = 0; i < 5; ++i) Item(100);  // a 500-unit row in a 300-unit view
    struct Case {
        float position, contentLeft;
    } cases[] = {{0.0f, 0.0f}, {1.0f, -200.0f}, {0.25f, -50.0f}, {0.5f, -100.0f}};
    for (const Case& c : cases) {
        scroll->SetHorizontalNormalizedPosition(c.position);
        EXPECT_NEAR(scroll->ContentRect().x, c.contentLeft, 1e-3f) << c.position;
        EXPECT_NEAR(scroll->horizontalNormalizedPosition(), c.position, 1e-4f);
    }
    EXPECT_NEAR(scroll->ContentRect().width, 500, 1e-3f);
    EXPECT_NEAR(scroll->ViewRect().width, 300, 1e-3f);
}

TEST_F(Strip, ARowThatFitsTheViewDoesNotScroll) {
    Item(100);
    Item(100);
    scroll->SetHorizontalNormalizedPosition(1.0f);
    EXPECT_EQ(scroll->horizontalNormalizedPosition(), 0.0f);
    EXPECT_NEAR(scroll->ContentRect().x, 0.0f, 1e-3f);
}

TEST_F(Strip, APositionSetBeforeTheRowGrewIsMeasuredOnTheNewRow) {
    for (int i = 0; i < 4; ++i) Item(100);
    scroll->SetHorizontalNormalizedPosition(1.0f);  // content at -100
    Item(100);                                       // a fifth button arrives this frame
    EXPECT_NEAR(scroll->horizontalNormalizedPosition(), 0.5f, 1e-4f);
    scroll->SetHorizontalNormalizedPosition(0.0f);
    EXPECT_NEAR(scroll->ContentRect().x, 0.0f, 1e-3f);
}

}  // namespace

namespace {

// A column 600 units tall, centred in the layer: children from its top edge down, a switched-off
// one leaving no gap, and the column closing up again when one goes off later.
TEST(Column, PlacesActiveChildrenTopToBottomAndClosesUpOverSwitchedOffOnes) {
    kn::Engine engine;
    kn::Scene& scene = engine.CreateScene("ui");
    kn::GameObject* layer = scene.CreateObject("Layer");
    layer->AddComponent<kn::Canvas>()->SetTargetSize(720, 1280);
    layer->AddComponent<kn::RectTransform>();
    kn::GameObject* columnObject = scene.CreateObject("column", layer);
    columnObject->AddComponent<kn::RectTransform>()->SetFixed({0.5f, 0.5f}, {100, 600});
    auto* column = columnObject->AddComponent<kn::VerticalLayoutGroup>();
    column->spacing = 10;
    column->paddingTop = 20;
    auto item = [&](float height, bool active) {
        kn::GameObject* o = scene.CreateObject("item", columnObject);
        auto* rt = o->AddComponent<kn::RectTransform>();
        rt->SetFixed({0.2f, 0.9f}, {60, height}, {33, 44});
        o->SetActive(active);
        return rt;
    };
    kn::RectTransform* a = item(80, true);
    kn::RectTransform* hidden = item(500, false);
    kn::RectTransform* b = item(40, true);
    column->Arrange();
    // Centres in the column's space (its pivot is its centre; its top edge at y = 300).
    EXPECT_NEAR(a->localPosition().y, 300 - 20 - 40, 1e-3f);
    EXPECT_NEAR(b->localPosition().y, 300 - 20 - 80 - 10 - 20, 1e-3f);
    EXPECT_NEAR(a->localPosition().x, 0, 1e-3f);
    EXPECT_NEAR(b->localPosition().x, 0, 1e-3f);
    hidden->gameObject()->SetActive(true);
    a->gameObject()->SetActive(false);
    engine.Step();  // arranged again after the frame's routines
    EXPECT_NEAR(hidden->localPosition().y, 300 - 20 - 250, 1e-3f);
    EXPECT_NEAR(b->localPosition().y, 300 - 20 - 500 - 10 - 20, 1e-3f);
}

}  // namespace
