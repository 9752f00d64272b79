// What the UI renderer draws when no screen is shown: only the camera images that are taken.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/render/HeadlessGpuContext.h"
#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiRenderer.h"

namespace {

using Px = std::array<uint8_t, 4>;

// One red box fills the only layer of one camera, so a single pixel from the middle tells which
// state of the scene was last drawn into the camera's image.
class DrawWhatIsSeen : public ::testing::Test {
protected:
    void SetUp() override {
        std::string why;
        // Skipping returns from SetUp with the pointers still empty, and the test body is then not
        // run.
        if (!kn::HeadlessGpuContext::DisplayAvailable(&why)) GTEST_SKIP() << "no EGL display: " << why;
        context = kn::HeadlessGpuContext::Create({.width = 40, .height = 60});
        ASSERT_TRUE(context);
        renderer = std::make_unique<kn::Renderer>(*context);
        ASSERT_TRUE(renderer->Valid());
        ui = std::make_unique<kn::UiRenderer>(engine, *renderer);
        camera = scene.CreateObject("Main Camera")->AddComponent<kn::Camera>();
        kn::GameObject* layer = scene.CreateObject("layer");
        layer->AddComponent<kn::Canvas>()->worldCamera = camera;
        layer->AddComponent<kn::RectTransform>();
        kn::GameObject* o = scene.CreateObject("box", layer);
        o->AddComponent<kn::RectTransform>()->StretchToParent();
        box = o->AddComponent<kn::UiImage>();
        box->color = {1, 0, 0, 1};
    }

    // Reads the centre of the 40 × 60 image as it was last drawn; reading does not draw it anew.
    Px CameraPixel() {
        kn::Image image;
        EXPECT_TRUE(ui->ReadCameraImage(*camera, image));
        return image.Pixel(20, 30);
    }

    // Destruction runs in reverse order: the UI renderer goes before the renderer, the renderer
    // before its context, and the engine last, so none of them outlives what it was built on.
    kn::Engine engine;
    kn::Scene& scene = engine.CreateScene("ui");
    std::unique_ptr<kn::HeadlessGpuContext> context;
    std::unique_ptr<kn::Renderer> renderer;
    std::unique_ptr<kn::UiRenderer> ui;
    kn::Camera* camera = nullptr;
    kn::UiImage* box = nullptr;
};

TEST_F(DrawWhatIsSeen, HeadlessTheCameraDrawsOnlyInFramesWhoseImageIsTaken) {
    ui->SetScreenShown(false);
    std::vector<int64_t> ran;
    // The second callback is the demand, which says whether the hook wants this frame's image.
    // Where it says no, the camera neither draws nor runs the hook.
    camera->AddAfterRender([&](kn::Camera&) { ran.push_back(engine.time().frameCount); },
                           [&](const kn::Camera&) { return engine.time().frameCount % 3 == 0; });
    for (int frame = 1; frame <= 7; ++frame) {
        if (frame == 5) box->color = {0, 1, 0, 1};  // changes between two taken frames
        engine.Step();
    }
    EXPECT_EQ(ran, (std::vector<int64_t>{3, 6})) << "hooks run only where the camera drew";
    EXPECT_EQ(ui->cameraPassesDrawn(), 2);
    EXPECT_EQ(CameraPixel(), (Px{0, 255, 0, 255})) << "the taken image shows the state of its own frame";
}

TEST_F(DrawWhatIsSeen, AHookWithoutADemandTakesEveryFrame) {
    ui->SetScreenShown(false);
    int ran = 0;
    int id = camera->AddAfterRender([&](kn::Camera&) { ++ran; });
    engine.RunFrames(3);
    EXPECT_EQ(ran, 3);
    camera->RemoveAfterRender(id);
    engine.RunFrames(3);
    // Six frames have run, and the count stands at the three drawn while the hook was there.
    EXPECT_EQ(ui->cameraPassesDrawn(), 3) << "no hook left, nothing drawn";
}

TEST_F(DrawWhatIsSeen, AnAskedForImageIsDrawnInTheNextFrameOnly) {
    ui->SetScreenShown(false);
    engine.RunFrames(2);
    EXPECT_EQ(ui->cameraPassesDrawn(), 0);
    ui->RequestCameraImages();
    // This frame uses up the request. The blue set afterwards never reaches the image, which stays
    // red through the next two frames.
    engine.Step();
    EXPECT_EQ(CameraPixel(), (Px{255, 0, 0, 255}));
    box->color = {0, 0, 1, 1};
    engine.RunFrames(2);
    EXPECT_EQ(ui->cameraPassesDrawn(), 1);
    EXPECT_EQ(CameraPixel(), (Px{255, 0, 0, 255})) << "frames nobody took were not drawn";
}

TEST_F(DrawWhatIsSeen, WithAScreenEveryFrameIsDrawnAndShown) {
    // The screen counts as shown unless switched off, so the camera draws here without any hook or
    // request.
    engine.RunFrames(3);
    EXPECT_EQ(ui->cameraPassesDrawn(), 3);
    kn::Image screen;
    ASSERT_TRUE(renderer->ReadDefaultTarget(screen));
    EXPECT_EQ(screen.Pixel(20, 30), (Px{255, 0, 0, 255}));
}

}  // namespace
