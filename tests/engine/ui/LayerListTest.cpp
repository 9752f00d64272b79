// The cameras and layers the UI renderer draws follow every change of the scene, although it
// keeps what it found from one frame to the next while nothing changed.
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <memory>
#include <string>

#include "engine/render/HeadlessGpuContext.h"
#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiRenderer.h"

namespace {

using Px = std::array<uint8_t, 4>;
constexpr Px kRed{255, 0, 0, 255}, kBlue{0, 0, 255, 255}, kGreen{0, 255, 0, 255}, kBlack{0, 0, 0, 255};

// Two full-screen layers of the same order, red then blue (so blue shows), into one camera.
struct Fixture {
    kn::Engine engine;
    kn::Scene& scene = engine.CreateScene("ui");
    std::unique_ptr<kn::HeadlessGpuContext> context;
    std::unique_ptr<kn::Renderer> renderer;
    std::unique_ptr<kn::UiRenderer> ui;
    kn::Camera* camera = nullptr;
    kn::GameObject* red = nullptr;
    kn::GameObject* blue = nullptr;

    kn::GameObject* Layer(const std::string& name, kn::Color color, kn::GameObject* parent = nullptr) {
        kn::GameObject* layer = scene.CreateObject(name, parent);
        layer->AddComponent<kn::Canvas>();
        layer->AddComponent<kn::RectTransform>()->StretchToParent();
        kn::GameObject* box = scene.CreateObject(name + " box", layer);
        box->AddComponent<kn::RectTransform>()->StretchToParent();
        box->AddComponent<kn::UiImage>()->color = color;
        return layer;
    }
    bool Make() {
        context = kn::HeadlessGpuContext::Create({.width = 16, .height = 16});
        if (!context) return false;
        renderer = std::make_unique<kn::Renderer>(*context);
        ui = std::make_unique<kn::UiRenderer>(engine, *renderer);
        camera = scene.CreateObject("Main Camera")->AddComponent<kn::Camera>();
        red = Layer("red", {1, 0, 0, 1});
        blue = Layer("blue", {0, 0, 1, 1});
        return renderer->Valid();
    }
    Px Screen() {
        kn::Image screen;
        EXPECT_TRUE(renderer->ReadDefaultTarget(screen));
        return screen.Pixel(8, 8);
    }
};

struct ChangeCase {
    const char* name;
    std::function<void(Fixture&)> change;
    Px shown;                // after the change, from the next frame on
    bool mainCameraIsOther;  // the main camera is no longer the first one
};

class LayerList : public ::testing::TestWithParam<ChangeCase> {};

TEST_P(LayerList, TheNextFrameDrawsWhatTheSceneHoldsNow) {
    std::string why;
    if (!kn::HeadlessGpuContext::DisplayAvailable(&why)) GTEST_SKIP() << "no EGL display: " << why;
    Fixture f;
    ASSERT_TRUE(f.Make());
    f.engine.RunFrames(2);
    ASSERT_EQ(f.Screen(), kBlue);
    ASSERT_EQ(f.ui->MainCamera(), f.camera);
    GetParam().change(f);
    f.engine.RunFrames(2);  // a destroy takes effect at the end of the first
    EXPECT_EQ(f.Screen(), GetParam().shown);
    EXPECT_EQ(f.ui->MainCamera() != f.camera, GetParam().mainCameraIsOther);
}

INSTANTIATE_TEST_SUITE_P(
    Changes, LayerList,
    ::testing::Values(
        ChangeCase{"Nothing", [](Fixture&) {}, kBlue, false},
        ChangeCase{"LayerObjectDeactivated", [](Fixture& f) { f.blue->SetActive(false); }, kRed, false},
        ChangeCase{"LayerComponentDisabled",
                   [](Fixture& f) { f.blue->GetComponent<kn::Canvas>()->SetEnabled(false); }, kRed, false},
        ChangeCase{"LayerMovedFirst", [](Fixture& f) { f.blue->SetAsFirstSibling(); }, kRed, false},
        ChangeCase{"LayerDestroyed", [](Fixture& f) { f.engine.Destroy(f.blue); }, kRed, false},
        ChangeCase{"LayerComponentDestroyed",
                   [](Fixture& f) { f.engine.Destroy(f.blue->GetComponent<kn::Canvas>()); }, kRed, false},
        ChangeCase{"LayerAdded", [](Fixture& f) { f.Layer("green", {0, 1, 0, 1}); }, kGreen, false},
        ChangeCase{"InactiveLayerShown",
                   [](Fixture& f) {
                       kn::GameObject* green = f.Layer("green", {0, 1, 0, 1});
                       green->SetActive(false);
                       f.engine.Step();
                       green->SetActive(true);
                   },
                   kGreen, false},
        // Under another layer it is part of that layer's tree, drawn after the red picture.
        ChangeCase{"LayerMovedUnderTheOther", [](Fixture& f) { f.red->SetParent(f.blue); }, kRed, false},
        // The blue layer becomes part of a new top layer, which sorts first.
        ChangeCase{"ParentGetsALayer",
                   [](Fixture& f) {
                       kn::GameObject* holder = f.scene.CreateObject("holder");
                       holder->AddComponent<kn::RectTransform>();
                       f.blue->SetParent(holder);
                       f.engine.Step();
                       auto* canvas = holder->AddComponent<kn::Canvas>();
                       canvas->sortingOrder = -1;
                   },
                   kRed, false},
        ChangeCase{"SortingOrderRaised",
                   [](Fixture& f) { f.red->GetComponent<kn::Canvas>()->sortingOrder = 1; }, kRed, false},
        ChangeCase{"CameraDisabled", [](Fixture& f) { f.camera->SetEnabled(false); }, kBlack, true},
        ChangeCase{"CameraAddedInFront",
                   [](Fixture& f) {
                       auto* front = f.scene.CreateObject("front")->AddComponent<kn::Camera>();
                       front->depth = -1;
                       front->backgroundColor = {0, 1, 0, 1};
                       // Layers naming no camera draw into the main one: make them name the old one.
                       f.red->GetComponent<kn::Canvas>()->worldCamera = f.camera;
                       f.blue->GetComponent<kn::Canvas>()->worldCamera = f.camera;
                   },
                   kGreen, true}),
    [](const ::testing::TestParamInfo<ChangeCase>& p) { return std::string(p.param.name); });

}  // namespace
