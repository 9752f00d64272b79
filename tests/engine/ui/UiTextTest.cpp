/*
 * Draws captions through a headless GPU context and checks the pixels read back, the raster count
 * and the pixel size used. The fonts are loaded once for the suite and lent to UiText as a plain
 * pointer, while every test builds its own engine, scene, camera and canvas layer. A test makes a
 * caption with Text, changes its fields, calls engine.Step so that they take effect, and then
 * measures the lit pixels with Ink. Without a display the tests are skipped; without the fonts
 * they fail.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <memory>
#include <string>

#include "engine/log/Log.h"
#include "engine/render/HeadlessGpuContext.h"
#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/text/FontRegistry.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiRenderer.h"
#include "engine/ui/UiText.h"

namespace {

// Inclusive bounds of the lit pixels. They start inside out, so the first pixel folded in with min
// and max sets all four sides; right stays -1 until then, which is what Empty looks at.
struct Box {
    int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
    bool Empty() const { return right < 0; }
};

class UiTextRender : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        fonts_ = std::make_unique<kn::FontRegistry>();
        // The result is kept instead of asserted here, so that SetUp can fail each test with the
        // font directory in its message.
        loaded_ = fonts_->LoadThemeFonts();
        kn::UiText::SetFonts(fonts_.get());
    }
    static void TearDownTestSuite() {
        // The pointer is withdrawn before the registry is destroyed, so UiText is not left with a
        // dangling one.
        kn::UiText::SetFonts(nullptr);
        fonts_.reset();
    }
    void SetUp() override {
        ASSERT_TRUE(loaded_) << "theme fonts missing from " << kn::FontRegistry::DefaultDirectory();
        std::string why;
        // GTEST_SKIP returns from SetUp, so nothing below is built and the test body does not run.
        if (!kn::HeadlessGpuContext::DisplayAvailable(&why)) GTEST_SKIP() << "no EGL display: " << why;
        context = kn::HeadlessGpuContext::Create({.width = 200, .height = 100});
        ASSERT_TRUE(context);
        renderer = std::make_unique<kn::Renderer>(*context);
        ui = std::make_unique<kn::UiRenderer>(engine, *renderer);
        camera = scene.CreateObject("Main Camera")->AddComponent<kn::Camera>();
        camera->backgroundColor = kn::Color::Black();
        layer = scene.CreateObject("Layer");
        layer->AddComponent<kn::Canvas>()->worldCamera = camera;
        layer->AddComponent<kn::RectTransform>();
    }
    // The anchor is a fraction of the layer: 0.25 of a 200 wide target puts the centre at x = 50,
    // and a width of 100 then spans 0 to 100. Font and size are only starting values that a test
    // may overwrite before it steps the engine.
    kn::UiText* Text(kn::Vec2 anchor, kn::Vec2 size, const std::string& content) {
        kn::GameObject* o = scene.CreateObject("caption", layer);
        o->AddComponent<kn::RectTransform>()->SetFixed(anchor, size);
        auto* t = o->AddComponent<kn::UiText>();
        t->text = content;
        t->fontName = "sniglet";
        t->fontSize = 40;
        return t;
    }
    // Pixels clearly lit in the given channel.
    Box Ink(int channel) {
        kn::Image image;
        EXPECT_TRUE(ui->ReadCameraImage(*camera, image));
        Box b;
        // Pixels at 128 or below are left out, so faint antialiased edges do not widen the box.
        for (int y = 0; y < image.height; ++y)
            for (int x = 0; x < image.width; ++x)
                if (image.Pixel(x, y)[static_cast<size_t>(channel)] > 128) {
                    b.left = std::min(b.left, x);
                    b.right = std::max(b.right, x);
                    b.top = std::min(b.top, y);
                    b.bottom = std::max(b.bottom, y);
                }
        return b;
    }

    static inline std::unique_ptr<kn::FontRegistry> fonts_;
    static inline bool loaded_ = false;
    // Members are destroyed in reverse order: ui goes before the renderer it draws with, the
    // renderer before its context, and all three before the engine.
    kn::Engine engine;
    kn::Scene& scene = engine.CreateScene("text");
    std::unique_ptr<kn::HeadlessGpuContext> context;
    std::unique_ptr<kn::Renderer> renderer;
    std::unique_ptr<kn::UiRenderer> ui;
    kn::Camera* camera = nullptr;
    kn::GameObject* layer = nullptr;
};

TEST_F(UiTextRender, DrawsInItsColourInsideItsRectangleWithItsAlignment) {
    // The whole target is 200 x 100; the text box covers the left half.
    kn::UiText* t = Text({0.25f, 0.5f}, {100, 100}, "Hi");
    t->color = {1, 0, 0, 1};
    t->horizontalAlignment = kn::HorizontalAlign::Left;
    t->verticalAlignment = kn::VerticalAlign::Middle;
    engine.Step();
    Box red = Ink(0);
    ASSERT_FALSE(red.Empty()) << "nothing drawn";
    EXPECT_LT(red.right, 60) << "left-aligned text stays at the box's left";
    EXPECT_GT(red.top, 20);
    EXPECT_LT(red.bottom, 80);
    EXPECT_TRUE(Ink(1).Empty()) << "only red";

    t->horizontalAlignment = kn::HorizontalAlign::Right;
    engine.Step();
    red = Ink(0);
    ASSERT_FALSE(red.Empty());
    EXPECT_GT(red.left, 40);
    EXPECT_LE(red.right, 100) << "right-aligned text ends at the box's right edge";
}

// Two steps with nothing changed give one raster. A new colour keeps the count at 1, and new text
// raises it to 2.
TEST_F(UiTextRender, RasterisesOnlyWhenSomethingChanges) {
    kn::UiText* t = Text({0.5f, 0.5f}, {200, 100}, "same");
    engine.Step();
    engine.Step();
    EXPECT_EQ(t->rasterCount(), 1);
    t->color = {0, 1, 0, 1};  // a tint, no new raster
    engine.Step();
    EXPECT_EQ(t->rasterCount(), 1);
    EXPECT_FALSE(Ink(1).Empty());
    t->text = "other";
    engine.Step();
    EXPECT_EQ(t->rasterCount(), 2);
    t->text.clear();
    engine.Step();
    EXPECT_TRUE(Ink(1).Empty()) << "empty text draws nothing";
}

TEST_F(UiTextRender, UnknownFontFallsBackAndSaysSo) {
    kn::LogCapture log;
    kn::UiText* t = Text({0.5f, 0.5f}, {200, 100}, "abc");
    // The suite's other font name is the lower-case "exo", so this also shows that names are
    // matched by case.
    t->fontName = "Exo";
    engine.Step();
    EXPECT_FALSE(Ink(0).Empty());
    EXPECT_TRUE(log.ContainsPrefix(kn::LogLevel::Error, "UiText: no font named 'Exo'"));
}

// Sizes far beyond the screen are cut to the largest drawn size and said so once; the size
// actually drawn stays within the bound (a 60000 size took seconds and gigabytes).
TEST_F(UiTextRender, SizesBeyondTheBoundAreCutAndLogged) {
    kn::LogCapture log;
    kn::UiText* t = Text({0.5f, 0.5f}, {200, 100}, "W");
    t->color = {1, 1, 1, 1};
    t->fontSize = 60000.0f;
    engine.Step();
    // The second step is there for the count below: a warning written every frame would give two
    // lines.
    engine.Step();
    EXPECT_EQ(t->drawnPixelSize(), kn::UiText::kMaxPixelSize);
    size_t cutLines = 0;
    // starts_with adds 0 or 1 for each line, so the sum is the number of matching warnings.
    for (const std::string& line : log.Texts(kn::LogLevel::Warning))
        cutLines += line.starts_with("UiText: font size 60000 (60000 px) cut to 512 px");
    EXPECT_EQ(cutLines, 1u) << "logged once, not every frame";
    t->fontSize = std::numeric_limits<float>::quiet_NaN();
    engine.Step();
    EXPECT_EQ(t->drawnPixelSize(), 1) << "a size that is no number draws at the smallest size";
}

// Only the lines that can show are laid out: a caption of 50 MB is drawn in one frame.
TEST_F(UiTextRender, AHugeCaptionDrawsItsFirstLines) {
    std::string text;
    text.reserve(50u << 20);
    while (text.size() < (50u << 20)) text += "caption words ";
    kn::UiText* t = Text({0.5f, 0.5f}, {200, 100}, text);
    t->color = {1, 1, 1, 1};
    t->verticalAlignment = kn::VerticalAlign::Top;
    engine.Step();
    EXPECT_EQ(t->rasterCount(), 1);
    const Box ink = Ink(0);
    ASSERT_FALSE(ink.Empty());
    EXPECT_LT(ink.top, 15) << "the text's beginning shows at the top";
    // No size can fit this much text into 200 x 100, so the search has to stop at minFontSize
    // instead of shrinking on.
    t->bestFit = true;
    t->minFontSize = 12.0f;
    engine.Step();
    EXPECT_EQ(t->drawnPixelSize(), 12) << "best fit gives up at its minimum";
}

// Best fit: a Devanagari or Arabic caption that overflows at its size is drawn smaller, whole:
// its ink keeps clear of the rectangle's edges instead of being cut there.
TEST_F(UiTextRender, BestFitShrinksACaptionUntilNothingIsCut) {
    // Each caption is drawn twice: first at its full 40 as the control, then with best fit, which
    // must come out smaller.
    for (const char* caption : {"नमस्ते दुनिया, आज का दिन बहुत सुंदर है", "مرحبا بالعالم هذا يوم جميل جدا ونحن هنا"}) {
        for (bool bestFit : {false, true}) {
            kn::UiText* t = Text({0.5f, 0.5f}, {200, 100}, caption);
            t->fontName = "exo";
            t->color = {1, 1, 1, 1};
            t->fontSize = 40.0f;
            t->horizontalAlignment = kn::HorizontalAlign::Center;
            t->verticalAlignment = kn::VerticalAlign::Middle;
            t->bestFit = bestFit;
            t->minFontSize = 8.0f;
            engine.Step();
            const Box ink = Ink(0);
            ASSERT_FALSE(ink.Empty()) << caption;
            if (bestFit) {
                EXPECT_LT(t->drawnPixelSize(), 40) << caption;
                // The image has rows 0 to 99. Ink on either outermost row could mean a glyph cut
                // by the rectangle, so both rows must stay dark.
                EXPECT_GT(ink.top, 0) << caption;
                EXPECT_LT(ink.bottom, 99) << caption;
            } else {
                EXPECT_EQ(t->drawnPixelSize(), 40) << caption << ": without best fit the size stays";
            }
            // The next caption uses the same rectangle, so this one has to be gone first or its
            // ink would be measured too.
            engine.Destroy(t->gameObject());
            engine.Step();
        }
    }
}

}  // namespace
