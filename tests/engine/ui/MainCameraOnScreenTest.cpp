// The main camera's layers drawn straight onto the screen in frames nobody takes its image: the
// screen must read exactly as when the image is drawn and copied, and every frame that takes the
// image must find it current.
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/HeadlessGpuContext.h"
#include "engine/render/Image.h"
#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiRenderer.h"

namespace {

using Px = std::array<uint8_t, 4>;
// The screen's size. The test picture has it too, so it is drawn pixel for pixel.
constexpr int kW = 48, kH = 64;
// The translucent box's centre (0.3 × 48, 0.6 × 64 from the bottom left) in an image read top
// row first.
constexpr int kBoxX = 14, kBoxY = kH - 1 - 38;

// Holds one scene that can reach the screen in two ways, straight or through the camera's image,
// with a photo, a translucent box, a masked window and an overlay to bring out differences between
// them.
class MainCameraOnScreen : public ::testing::Test {
protected:
    void SetUp() override {
        std::string why;
        if (!kn::HeadlessGpuContext::DisplayAvailable(&why)) GTEST_SKIP() << "no EGL display: " << why;
        context = kn::HeadlessGpuContext::Create({.width = kW, .height = kH});
        ASSERT_TRUE(context);
        renderer = std::make_unique<kn::Renderer>(*context);
        ASSERT_TRUE(renderer->Valid());
        ui = std::make_unique<kn::UiRenderer>(engine, *renderer);

        // A picture with colour and alpha varying across it, so that any shift, filtering or
        // blending difference shows.
        kn::Image picture = kn::Image::Blank(kW, kH);
        // Each value fits a byte: x × 5 reaches 235, y × 4 reaches 252 and alpha runs from 128 to
        // 175; only the product x × y has to be wrapped with & 255.
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x)
                picture.SetPixel(x, y, {static_cast<uint8_t>(x * 5), static_cast<uint8_t>(y * 4),
                                        static_cast<uint8_t>((x * y) & 255), static_cast<uint8_t>(128 + x)});
        texture = renderer->MakeTextureFrom(picture);

        camera = scene.CreateObject("Main Camera")->AddComponent<kn::Camera>();
        camera->backgroundColor = {0.1f, 0.2f, 0.3f, 1.0f};
        kn::GameObject* layer = scene.CreateObject("layer");
        layer->AddComponent<kn::Canvas>()->worldCamera = camera;
        layer->AddComponent<kn::RectTransform>();
        kn::GameObject* photo = scene.CreateObject("photo", layer);
        photo->AddComponent<kn::RectTransform>()->StretchToParent();
        photo->AddComponent<kn::UiImage>()->sprite = {texture, {kW, kH}, {}};
        kn::GameObject* box = scene.CreateObject("box", layer);
        // The fractional size puts edges between pixels, where a small shift would change the
        // result; the centre pixel the tests read lies well inside.
        box->AddComponent<kn::RectTransform>()->SetFixed({0.3f, 0.6f}, {17.5f, 21.25f});
        tint = box->AddComponent<kn::UiImage>();
        tint->color = {1.0f, 0.0f, 0.5f, 0.6f};
        // A masked subtree: a rectangle's worth of a full-screen colour.
        kn::GameObject* window = scene.CreateObject("window", layer);
        window->AddComponent<kn::RectTransform>()->SetFixed({0.7f, 0.3f}, {20.0f, 14.0f});
        window->AddComponent<kn::UiImage>();
        // The window's own picture gives the mask its shape but is not drawn. The child is twice
        // the screen's size, so only the mask limits it to 20 × 14.
        window->AddComponent<kn::Mask>()->showMaskGraphic = false;
        kn::GameObject* inside = scene.CreateObject("inside", window);
        inside->AddComponent<kn::RectTransform>()->SetFixed({0.5f, 0.5f}, {kW * 2.0f, kH * 2.0f});
        inside->AddComponent<kn::UiImage>()->color = {0.0f, 1.0f, 0.2f, 0.8f};

        // An overlay layer over the finished screen.
        kn::GameObject* overlay = scene.CreateObject("overlay");
        auto* overlayCanvas = overlay->AddComponent<kn::Canvas>();
        overlayCanvas->renderMode = kn::CanvasMode::Overlay;
        overlay->AddComponent<kn::RectTransform>();
        kn::GameObject* badge = scene.CreateObject("badge", overlay);
        badge->AddComponent<kn::RectTransform>()->SetFixed({0.5f, 0.9f}, {30.0f, 10.0f});
        // Half transparent, so it blends with the pixels below and a difference there still shows
        // through.
        badge->AddComponent<kn::UiImage>()->color = {1.0f, 1.0f, 0.0f, 0.5f};
    }

    void TearDown() override {
        // TearDown also runs after a skipped SetUp, when no renderer was made.
        if (renderer) renderer->DestroyTexture(texture);
    }

    kn::Image Screen() {
        kn::Image image;
        EXPECT_TRUE(renderer->ReadDefaultTarget(image));
        return image;
    }

    // The screen of one frame drawn the usual way (image drawn, then copied).
    kn::Image CopiedScreen() {
        // Draws one whole frame and leaves direct drawing switched on, whatever it was before, so
        // the next Step goes straight to the screen where it can.
        ui->SetMainCameraOnScreen(false);
        engine.Step();
        kn::Image image = Screen();
        ui->SetMainCameraOnScreen(true);
        return image;
    }

    kn::Engine engine;
    kn::Scene& scene = engine.CreateScene("ui");
    std::unique_ptr<kn::HeadlessGpuContext> context;
    std::unique_ptr<kn::Renderer> renderer;
    std::unique_ptr<kn::UiRenderer> ui;
    kn::TextureId texture;
    kn::Camera* camera = nullptr;
    kn::UiImage* tint = nullptr;
};

// Counts the differing pixels so that a bad frame gives one message rather than thousands. The
// sizes must agree first, because b is read within a's bounds.
void ExpectSamePixels(const kn::Image& a, const kn::Image& b, const std::string& what) {
    ASSERT_EQ(a.width, b.width);
    ASSERT_EQ(a.height, b.height);
    int differing = 0;
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x)
            if (a.Pixel(x, y) != b.Pixel(x, y)) ++differing;
    EXPECT_EQ(differing, 0) << what;
}

TEST_F(MainCameraOnScreen, TheScreenReadsAsWhenTheImageIsCopied) {
    const kn::Image copied = CopiedScreen();
    // Taken after CopiedScreen, which draws a camera pass of its own; the two direct frames must
    // not add to it.
    const int64_t passes = ui->cameraPassesDrawn();
    ui->SetMainCameraOnScreen(true);
    engine.RunFrames(2);
    EXPECT_EQ(ui->cameraPassesDrawn(), passes) << "no camera image was drawn";
    ExpectSamePixels(Screen(), copied, "layers, a translucent box, a mask and an overlay");
}

TEST_F(MainCameraOnScreen, FramesThatTakeTheImageFindItCurrent) {
    ui->SetMainCameraOnScreen(true);
    std::vector<int64_t> took;
    Px seen{};
    camera->AddAfterRender(
        [&](kn::Camera& c) {
            // The same condition as in the demand below, so the image is read only in frames for
            // which it was asked.
            if (engine.time().frameCount % 3 != 0) return;
            took.push_back(engine.time().frameCount);
            kn::Image image;
            // A failed ASSERT returns from this lambda only; the test itself goes on.
            ASSERT_TRUE(ui->ReadCameraImage(c, image));
            seen = image.Pixel(kBoxX, kBoxY);
        },
        [&](const kn::Camera&) { return engine.time().frameCount % 3 == 0; });
    for (int frame = 1; frame <= 6; ++frame) {
        tint->color = {static_cast<float>(frame) / 10.0f, 0.0f, 0.0f, 1.0f};  // a new colour every frame
        engine.Step();
    }
    EXPECT_EQ(took, (std::vector<int64_t>{3, 6}));
    EXPECT_EQ(ui->cameraPassesDrawn(), 2) << "only the frames that took it drew the image";
    // Frame 6 sets red to 0.6, and 0.6 × 255 = 153. The box is opaque in this test, so nothing
    // below it mixes in.
    EXPECT_EQ(seen, (Px{153, 0, 0, 255})) << "the hook saw frame 6's image";
    // Frame 6 is also the last one drawn, so the screen must show the very colour the hook read.
    EXPECT_EQ(Screen().Pixel(kBoxX, kBoxY), seen);
}

TEST_F(MainCameraOnScreen, AnAskedForImageIsDrawnThatFrame) {
    ui->SetMainCameraOnScreen(true);
    // This frame goes straight to the screen without a camera pass, so the count of 1 below
    // belongs to the requested frame alone.
    engine.Step();
    tint->color = {0.0f, 0.0f, 1.0f, 1.0f};
    ui->RequestCameraImages();
    engine.Step();
    EXPECT_EQ(ui->cameraPassesDrawn(), 1);
    kn::Image image;
    ASSERT_TRUE(ui->ReadCameraImage(*camera, image));
    EXPECT_EQ(image.Pixel(kBoxX, kBoxY), (Px{0, 0, 255, 255}));
}

// Where the direct way would not give the same pixels, the image is drawn and copied as before.
TEST_F(MainCameraOnScreen, FallsBackWhereTheImageDiffersFromTheScreen) {
    struct Case {
        const char* what;
        int renderWidth, renderHeight;
        float backgroundAlpha;
    };
    const Case cases[] = {
        {"an image of another size than the screen", kW / 2, kH / 2, 1.0f},
        {"a see-through background", 0, 0, 0.5f},
        {"a fully transparent background", 0, 0, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Size and background are both set anew for each case, so nothing carries over from the
        // one before.
        ui->SetRenderingResolution(c.renderWidth, c.renderHeight);
        camera->backgroundColor = {0.1f, 0.2f, 0.3f, c.backgroundAlpha};
        const kn::Image copied = CopiedScreen();
        const int64_t passes = ui->cameraPassesDrawn();
        // Direct drawing is on again after CopiedScreen, so the extra pass counted below shows
        // that the renderer itself chose to go through the image.
        engine.Step();
        EXPECT_EQ(ui->cameraPassesDrawn(), passes + 1) << "the image is drawn";
        ExpectSamePixels(Screen(), copied, c.what);
    }
}

TEST_F(MainCameraOnScreen, OtherCamerasKeepDrawingTheirImages) {
    auto* second = scene.CreateObject("Second Camera")->AddComponent<kn::Camera>();
    // The greater depth keeps the first camera the main one; only the main camera is drawn
    // straight onto the screen.
    second->depth = 1;
    second->backgroundColor = {0.0f, 0.5f, 0.0f, 1.0f};
    ui->SetMainCameraOnScreen(true);
    engine.RunFrames(2);
    EXPECT_EQ(ui->cameraPassesDrawn(), 2) << "the second camera's image, each frame";
    kn::Image image;
    ASSERT_TRUE(ui->ReadCameraImage(*second, image));
    // Only the background shows at this pixel: 0.5 × 255 = 127.5, stored as 128.
    EXPECT_EQ(image.Pixel(1, 1), (Px{0, 128, 0, 255}));
}

}  // namespace
