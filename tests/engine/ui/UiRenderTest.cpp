/*
 * Renders small scenes into an off-screen GPU context of 90 by 160 pixels and checks the pixels,
 * sizes and resource states that come out. The fixture ties a UI renderer to the engine, so
 * stepping the engine is what draws; a change to the scene shows after the next step. Tests then
 * read back the camera's image or the final screen, which can differ because overlays are drawn on
 * the screen alone. Anchors count y from the bottom, pixel reads from the top.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "engine/log/Log.h"
#include "engine/particles/ParticleSystem.h"
#include "engine/render/HeadlessGpuContext.h"
#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiRenderer.h"

namespace {

class UiRender : public ::testing::Test {
protected:
    void SetUp() override {
        std::string why;
        // Skipping or failing a fatal assertion in SetUp keeps the test body from running, so the
        // tests may use renderer, ui and camera without checking them for null.
        if (!kn::HeadlessGpuContext::DisplayAvailable(&why)) GTEST_SKIP() << "no EGL display: " << why;
        context = kn::HeadlessGpuContext::Create({.width = 90, .height = 160});
        ASSERT_TRUE(context);
        renderer = std::make_unique<kn::Renderer>(*context);
        ASSERT_TRUE(renderer->Valid());
        ui = std::make_unique<kn::UiRenderer>(engine, *renderer);
        camera = scene.CreateObject("Main Camera")->AddComponent<kn::Camera>();
        // Opaque blue is what a pixel reads where nothing was drawn, so {0, 0, 255, 255} in the
        // tests below means empty.
        camera->backgroundColor = kn::Color{0, 0, 1, 1};
    }

    kn::GameObject* Layer(kn::CanvasMode mode) {
        kn::GameObject* o = scene.CreateObject(mode == kn::CanvasMode::Camera ? "Camera Layer" : "Overlay");
        auto* c = o->AddComponent<kn::Canvas>();
        c->renderMode = mode;
        // Overlay layers get the camera as well; the render mode alone decides whether the layer
        // lands in its image.
        c->worldCamera = camera;
        o->AddComponent<kn::RectTransform>();
        return o;
    }
    kn::UiImage* Box(kn::GameObject* parent, kn::Vec2 anchor, kn::Vec2 size, kn::Color color) {
        kn::GameObject* o = scene.CreateObject("box", parent);
        // With no position given, the box is centred on the anchor point. On a corner or an edge
        // of the layer, part of it therefore falls outside the image.
        o->AddComponent<kn::RectTransform>()->SetFixed(anchor, size);
        auto* img = o->AddComponent<kn::UiImage>();
        img->color = color;
        return img;
    }
    std::array<uint8_t, 4> CameraPixel(int x, int yFromTop) {
        kn::Image image;
        // A non-fatal check, because googletest's ASSERT macros return without a value and don't
        // compile in a function that returns one.
        EXPECT_TRUE(ui->ReadCameraImage(*camera, image));
        return image.Pixel(x, yFromTop);
    }

    // Members are destroyed in reverse order: ui goes before the renderer and engine it was built
    // on, and the renderer before its context. Keep this order when adding members.
    kn::Engine engine;
    kn::Scene& scene = engine.CreateScene("ui");
    std::unique_ptr<kn::HeadlessGpuContext> context;
    std::unique_ptr<kn::Renderer> renderer;
    std::unique_ptr<kn::UiRenderer> ui;
    kn::Camera* camera = nullptr;
};

using Px = std::array<uint8_t, 4>;

TEST_F(UiRender, CameraLayerIsInTheCameraImageAndOverlayOnlyOnScreen) {
    kn::GameObject* layer = Layer(kn::CanvasMode::Camera);
    Box(layer, {0, 1}, {30, 40}, {1, 0, 0, 1});  // centred on the top-left corner
    kn::GameObject* overlay = Layer(kn::CanvasMode::Overlay);
    // A quarter of the box is visible, columns 70 to 89 and rows 140 to 159, which holds the pixel
    // (85, 155) read from both images.
    Box(overlay, {1, 0}, {40, 40}, {0, 1, 0, 1});  // centred on the bottom-right corner
    engine.Step();
    EXPECT_EQ(CameraPixel(5, 5), (Px{255, 0, 0, 255}));
    EXPECT_EQ(CameraPixel(45, 80), (Px{0, 0, 255, 255}));
    EXPECT_EQ(CameraPixel(85, 155), (Px{0, 0, 255, 255})) << "overlay must not reach the camera image";
    kn::Image screen;
    ASSERT_TRUE(renderer->ReadDefaultTarget(screen));
    EXPECT_EQ(screen.Pixel(85, 155), (Px{0, 255, 0, 255}));
    EXPECT_EQ(screen.Pixel(5, 5), (Px{255, 0, 0, 255}));
    int afterRender = 0;
    // Added after the first step, the hook sees one render, hence the count of 1. It refers to a
    // local of this test, so the engine must not be stepped once the body has ended.
    camera->AddAfterRender([&](kn::Camera& c) {
        ++afterRender;
        EXPECT_NE(c.nativeHandle, 0u);
    });
    engine.Step();
    EXPECT_EQ(afterRender, 1);
}

TEST_F(UiRender, MaskLimitsChildrenAndGroupAlphaFades) {
    kn::GameObject* layer = Layer(kn::CanvasMode::Camera);
    kn::UiImage* maskBox = Box(layer, {0.5f, 0.5f}, {20, 20}, {1, 1, 1, 1});
    maskBox->gameObject()->AddComponent<kn::Mask>()->showMaskGraphic = false;
    // Unmasked, this box would cover rows 40 to 119 and turn pixel (45, 60) red. The mask cuts it
    // down to rows 70 to 89, and since the mask's own white graphic is hidden, the centre reads
    // pure red.
    Box(maskBox->gameObject(), {0.5f, 0.5f}, {80, 80}, {1, 0, 0, 1});
    kn::UiImage* faded = Box(layer, {0.5f, 0}, {20, 20}, {1, 1, 1, 1});
    faded->gameObject()->AddComponent<kn::CanvasGroup>()->alpha = 0.5f;
    engine.Step();
    EXPECT_EQ(CameraPixel(45, 80), (Px{255, 0, 0, 255}));
    EXPECT_EQ(CameraPixel(45, 60), (Px{0, 0, 255, 255})) << "outside the mask";
    Px half = CameraPixel(45, 157);  // half-transparent white over blue
    // White at alpha 0.5 over blue gives 0.5 × 255 + 0.5 × 0 = 127.5 in red and green, so a
    // rounding margin is allowed. Blue is 255 in both layers and stays exact.
    EXPECT_NEAR(half[0], 128, 2);
    EXPECT_NEAR(half[1], 128, 2);
    EXPECT_EQ(half[2], 255);
}

TEST_F(UiRender, RenderingResolutionChangesTheCameraImage) {
    Layer(kn::CanvasMode::Camera);
    ui->SetRenderingResolution(45, 80);
    engine.Step();
    kn::Image image;
    ASSERT_TRUE(ui->ReadCameraImage(*camera, image));
    EXPECT_EQ(image.width, 45);
    EXPECT_EQ(image.height, 80);
    uint32_t handle = camera->nativeHandle;
    // Zero by zero makes the rendering follow the screen again, which brings the image back to 90
    // by 160.
    ui->SetRenderingResolution(0, 0);
    engine.Step();
    ASSERT_TRUE(ui->ReadCameraImage(*camera, image));
    EXPECT_EQ(image.width, 90);
    EXPECT_EQ(camera->nativeHandle, handle) << "the handle stays across a resize";
}

// A recording holds the rendering resolution: what would change the camera image's size (a new
// rendering resolution, the screen resized while the rendering follows it) waits for the last
// release, and then the latest of it applies at the next render.
TEST_F(UiRender, AHeldRenderingResolutionKeepsTheCameraImageUntilReleased) {
    Layer(kn::CanvasMode::Camera);
    struct Case {
        const char* what;
        // How many holds are taken before the change, and so how many releases it takes to let the
        // change through.
        int holds;
        std::function<void()> change;
        int width, height;  // after the release
    } cases[] = {
        {"a new rendering resolution", 1, [&] { ui->SetRenderingResolution(45, 80); }, 45, 80},
        {"two of them, the last one counts", 1,
         [&] {
             ui->SetRenderingResolution(30, 30);
             ui->SetRenderingResolution(60, 100);
         },
         60, 100},
        {"the screen resized while the rendering follows it", 1,
         [&] {
             ui->SetRenderingResolution(0, 0);
             // A fatal assertion inside a lambda leaves just the lambda; the test itself would go
             // on to the checks after it.
             ASSERT_TRUE(context->Resize(120, 200));
         },
         120, 200},
        {"nested holds", 2, [&] { ui->SetRenderingResolution(45, 80); }, 45, 80},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Every case starts from a 90 by 160 screen with the rendering following it. Without this
        // reset, the size left by the case before would be the one held.
        ASSERT_TRUE(context->Resize(90, 160));
        ui->SetRenderingResolution(0, 0);
        engine.Step();
        kn::Image image;
        ASSERT_TRUE(ui->ReadCameraImage(*camera, image));
        ASSERT_EQ(image.width, 90);
        for (int i = 0; i < c.holds; ++i) ui->HoldRenderingResolution();
        c.change();
        // Each pass checks the old size and then gives back one hold. With two holds, the second
        // pass runs after one release and shows that a single remaining hold still blocks the
        // change.
        for (int i = 0; i < c.holds; ++i) {
            engine.RunFrames(2);
            ASSERT_TRUE(ui->ReadCameraImage(*camera, image));
            EXPECT_EQ(image.width, 90) << "held by " << c.holds - i;
            EXPECT_EQ(image.height, 160);
            // While held, the getter reports the size in use, not the one requested.
            EXPECT_EQ(ui->renderingWidth(), 90);
            ui->ReleaseRenderingResolution();
        }
        EXPECT_FALSE(ui->renderingResolutionHeld());
        // The last release doesn't resize the image itself; the waiting size is applied by the
        // render in this step.
        engine.Step();
        ASSERT_TRUE(ui->ReadCameraImage(*camera, image));
        EXPECT_EQ(image.width, c.width);
        EXPECT_EQ(image.height, c.height);
    }
    ui->ReleaseRenderingResolution();  // one too many: ignored, nothing held afterwards
    ui->SetRenderingResolution(45, 80);
    engine.Step();
    kn::Image image;
    ASSERT_TRUE(ui->ReadCameraImage(*camera, image));
    EXPECT_EQ(image.width, 45);
}

TEST_F(UiRender, ACameraImageIsReleasedWhenTheCameraGoesAlsoWithItsScene) {
    Layer(kn::CanvasMode::Camera);
    engine.Step();
    // Copied by value, because the camera is destroyed below and its pointer must not be followed
    // after that.
    const kn::RenderTargetId first = camera->target;
    ASSERT_EQ(renderer->State(first), kn::ResourceState::Valid);
    engine.Destroy(camera->gameObject());
    engine.Step();
    EXPECT_EQ(renderer->State(first), kn::ResourceState::Invalid) << "released in the render after it went";

    // A scene change takes every camera, and with it every image.
    engine.RegisterScene("next", [](kn::Scene& s) { s.CreateObject("cam")->AddComponent<kn::Camera>(); });
    // Each round replaces the scene, so the previous camera's image has to be given back while a
    // new one is made.
    for (int round = 0; round < 3; ++round) {
        ASSERT_NE(engine.LoadScene("next"), nullptr);
        engine.Step();
    }
    auto* now = engine.activeScene()->Find("cam")->GetComponent<kn::Camera>();
    ASSERT_EQ(renderer->State(now->target), kn::ResourceState::Valid);
    // Only the current camera's image is alive: the ids of the earlier ones read invalid.
    const uint32_t slotBits = now->target.id & 0xFFFFu;
    // Four images are made in this test, one before the loop and three in it. If slots were taken
    // in turn and not reused, the last index would be at least 3; a limit of 2 still leaves room
    // for an old and a new image to overlap.
    EXPECT_LE(slotBits, 2u) << "released slots are reused rather than new ones taken";
}

TEST_F(UiRender, AnImageThatCannotBeMadeIsTriedOncePerSizeAndLoggedOnce) {
    Layer(kn::CanvasMode::Camera);
    int hookRuns = 0;
    // A run without an image adds 2 and a run with one adds 1, so one number tells both how often
    // the hook ran and what it saw: four frames without an image give 8.
    camera->AddAfterRender([&](kn::Camera& c) {
        ++hookRuns;
        if (c.nativeHandle == 0) ++hookRuns;  // counted twice when it saw no image
    });
    ui->SetRenderingResolution(1 << 20, 16);  // beyond any GL texture size
    kn::LogCapture log;
    engine.RunFrames(4);
    EXPECT_EQ(log.Texts(kn::LogLevel::Error).size(), 1u) << "no retry and log line every frame";
    EXPECT_EQ(camera->nativeHandle, 0u);
    EXPECT_EQ(hookRuns, 8) << "the hooks still run each frame, seeing no image";

    ui->SetRenderingResolution(45, 80);  // another size is tried again
    engine.Step();
    kn::Image image;
    ASSERT_TRUE(ui->ReadCameraImage(*camera, image));
    EXPECT_EQ(image.width, 45);

    log.Clear();
    // This differs from the width that failed before, so it counts as a new size and gets its own
    // single attempt and error line. The 45-pixel image stays readable because a failed resize
    // doesn't give up the old one.
    ui->SetRenderingResolution(1 << 21, 16);  // a resize that fails keeps the last image
    engine.RunFrames(3);
    EXPECT_EQ(log.Texts(kn::LogLevel::Error).size(), 1u);
    ASSERT_TRUE(ui->ReadCameraImage(*camera, image));
    EXPECT_EQ(image.width, 45);
}

}  // namespace

namespace {

TEST_F(UiRender, ParticlesDrawInTheirObjectsSpace) {
    kn::GameObject* layer = Layer(kn::CanvasMode::Camera);
    kn::GameObject* fx = scene.CreateObject("sparks", layer);
    // The anchor puts the pivot at x = 0.25 × 90 = 22.5 and, counted from the top, y = 0.25 × 160
    // = 40, which is the pixel checked below.
    fx->AddComponent<kn::RectTransform>()->SetFixed({0.25f, 0.75f}, {10, 10});
    kn::ParticleEmitterSettings settings;
    settings.rate = 100;
    settings.lifetime = 10;
    settings.startSpeed = 0;  // they stay where they are born: the object's pivot
    settings.startSize = 12;
    settings.startColor = {1, 0, 0, 1};
    // Equal start and end colours keep a particle's colour the same at any age, so the pixel can
    // be compared exactly.
    settings.endColor = {1, 0, 0, 1};
    fx->AddComponent<kn::ParticleSystem>(settings);
    engine.RunFrames(5);
    EXPECT_EQ(CameraPixel(22, 40), (Px{255, 0, 0, 255})) << "at a quarter across, a quarter down";
    EXPECT_EQ(CameraPixel(60, 120), (Px{0, 0, 255, 255}));
    // The particles born so far haven't reached the end of their lifetime, so the blue pixel comes
    // from the object being inactive and not from them dying out.
    fx->SetActive(false);
    engine.Step();
    EXPECT_EQ(CameraPixel(22, 40), (Px{0, 0, 255, 255})) << "an inactive emitter draws nothing";
}

}  // namespace

namespace {

TEST_F(UiRender, CropToFillKeepsThePicturesProportions) {
    // A 4 × 1 picture: left half red, right half green, in a square: only the middle half shows.
    kn::Image picture = kn::Image::Blank(4, 1);
    picture.SetPixel(0, 0, {255, 255, 255, 255});
    picture.SetPixel(1, 0, {255, 0, 0, 255});
    picture.SetPixel(2, 0, {0, 255, 0, 255});
    picture.SetPixel(3, 0, {255, 255, 255, 255});
    kn::GameObject* layer = Layer(kn::CanvasMode::Camera);
    kn::UiImage* image = Box(layer, {0.5f, 0.5f}, {40, 40}, {1, 1, 1, 1});
    // Nearest filtering keeps neighbouring texels from blending, which the exact colour
    // comparisons depend on.
    image->sprite = {renderer->MakeTextureFrom(picture, kn::TextureFilter::Nearest), {4, 1}, {}};
    image->cropToFill = true;
    engine.Step();
    // The box covers columns 25 to 64. Stretched, each texel would be 10 pixels wide and columns
    // 30 and 60 would fall in the white ones at the ends; red and green here show that the ends
    // were cropped.
    EXPECT_EQ(CameraPixel(30, 80), (Px{255, 0, 0, 255}));
    EXPECT_EQ(CameraPixel(60, 80), (Px{0, 255, 0, 255}));
    image->cropToFill = false;  // stretched: the white quarters are back at the edges
    engine.Step();
    EXPECT_EQ(CameraPixel(27, 80), (Px{255, 255, 255, 255}));
}

}  // namespace

namespace {

TEST_F(UiRender, MaterialsSeeTheEnginesFrameClockAsTheirTime) {
    // The programs' kn_Time is the frame's time of the engine (its scaled clock), never the
    // wall clock: the same frame renders the same on every run.
    engine.SetTimeScale(0.5);
    for (int frame = 0; frame < 4; ++frame) {
        engine.Step();
        EXPECT_FLOAT_EQ(renderer->GetTime(), static_cast<float>(engine.time().time));
    }
    // Without this, two clocks both stuck at zero would pass the comparisons in the loop.
    EXPECT_GT(renderer->GetTime(), 0.0f);
}

}  // namespace
