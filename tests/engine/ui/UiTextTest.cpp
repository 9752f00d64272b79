#include <gtest/gtest.h>

#include <algorithm>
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

struct Box {
    int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
    bool Empty() const { return right < 0; }
};

class UiTextRender : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        fonts_ = std::make_unique<kn::FontRegistry>();
        loaded_ = fonts_->LoadThemeFonts();
        kn::UiText::SetFonts(fonts_.get());
    }
    static void TearDownTestSuite() {
        kn::UiText::SetFonts(nullptr);
        fonts_.reset();
    }
    void SetUp() override {
        ASSERT_TRUE(loaded_) << "theme fonts missing from " << kn::FontRegistry::DefaultDirectory();
        std::string why;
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
    t->fontName = "Exo";
    engine.Step();
    EXPECT_FALSE(Ink(0).Empty());
    EXPECT_TRUE(log.ContainsPrefix(kn::LogLevel::Error, "UiText: no font named 'Exo'"));
}

}  // namespace
