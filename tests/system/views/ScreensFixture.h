#pragma once
// The real theme scene "Theme1", as the scene builder makes it, on the fixed-step clock (60
// frames a second), with PluginInterface on a recording host bridge and a fresh preference
// store. With `WithGpu()` it also renders headless (a `width` x `height` screen), so tests can
// read the camera image and the screen.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "engine/bridge/Bridge.h"
#include "engine/prefs/PrefStore.h"
#include "engine/render/HeadlessGpuContext.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/PointerInput.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiRenderer.h"
#include "system/host/PluginInterface.h"
#include "system/scenes/Scenes.h"
#include "tests/support/RecordingBridge.h"

namespace kinora::test {

inline const std::string kScreensBridge = "test.kinora.ScreensBridge";

class ScreensFixture : public ::testing::Test {
protected:
    ScreensFixture() : engine(std::make_unique<kn::FixedStepClock>(1.0 / 60.0)) {}

    virtual bool WithGpu() const { return false; }
    virtual int ScreenWidth() const { return 180; }
    virtual int ScreenHeight() const { return 320; }

    void SetUp() override {
        std::string pattern = (std::filesystem::path(::testing::TempDir()) / "screensXXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir = pattern;
        kn::PrefStore::SetCurrent(std::make_unique<kn::PrefStore>(dir / "prefs.sqlite"));
        host = std::make_unique<kn::RecordingBridge>(kScreensBridge);
        if (WithGpu()) {
            std::string why;
            if (!kn::HeadlessGpuContext::DisplayAvailable(&why)) GTEST_SKIP() << "no EGL display: " << why;
            context = kn::HeadlessGpuContext::Create({.width = ScreenWidth(), .height = ScreenHeight()});
            ASSERT_TRUE(context);
            renderer = std::make_unique<kn::Renderer>(*context);
            ui = std::make_unique<kn::UiRenderer>(engine, *renderer);
        }
        ProjectSettingsData settings;
        settings.AppMode = ProjectSettingsData::Mode::release;
        settings.pluginClassName = kScreensBridge;
        RegisterScenes(engine, settings);
        scene = engine.LoadScene(kThemeSceneName);
        ASSERT_NE(scene, nullptr);
        engine.Step();  // every Start: the view controller shows the base view
    }
    void TearDown() override {
        scene = nullptr;
        engine.CreateScene("empty");  // the scene goes before the renderer, the bridge and the store
        ui.reset();
        renderer.reset();
        context.reset();
        host.reset();
        kn::PrefStore::SetCurrent(nullptr);
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }

    // The object at `path` ("Root/Child/..."), inactive ones included; null when absent.
    kn::GameObject* At(const std::string& path) const {
        const size_t slash = path.find('/');
        const std::string root = path.substr(0, slash);
        for (int i = 0; i < scene->rootCount(); ++i) {
            kn::GameObject* o = scene->GetRoot(i);
            if (o->name() != root) continue;
            return slash == std::string::npos ? o : o->FindChild(path.substr(slash + 1));
        }
        return nullptr;
    }

    // A tap with the pointer at the on-screen centre of the object at `path`.
    void Tap(const std::string& path) {
        kn::GameObject* o = At(path);
        ASSERT_NE(o, nullptr) << path;
        auto* rect = o->GetComponent<kn::RectTransform>();
        ASSERT_NE(rect, nullptr) << path;
        input.Tap(ScreenPoint(*rect, {0.0f, 0.0f}));
    }
    // The screen pixel of a point of `rect` given as fractions of its size from its centre.
    kn::Vec2 ScreenPoint(const kn::RectTransform& rect, kn::Vec2 fromCentre) const {
        const kn::LayoutRect r = rect.rect();
        const kn::Vec2 local{r.x + r.width * (0.5f + fromCentre.x), r.y + r.height * (0.5f + fromCentre.y)};
        kn::Vec2 pixel = rect.LocalToWorld().Apply(local);
        // A camera-mode layer draws at the rendering resolution, stretched over the screen.
        if (ui) {
            const kn::Canvas* layer = rect.gameObject()->GetComponentInParent<kn::Canvas>();
            if (layer && layer->renderMode == kn::CanvasMode::Camera && ui->renderingWidth() > 0) {
                pixel.x *= static_cast<float>(ui->screenWidth()) / static_cast<float>(ui->renderingWidth());
                pixel.y *= static_cast<float>(ui->screenHeight()) / static_cast<float>(ui->renderingHeight());
            }
        }
        return pixel;
    }

    kn::Engine engine;
    kn::Scene* scene = nullptr;
    std::filesystem::path dir;
    std::unique_ptr<kn::RecordingBridge> host;
    std::unique_ptr<kn::HeadlessGpuContext> context;
    std::unique_ptr<kn::Renderer> renderer;
    std::unique_ptr<kn::UiRenderer> ui;
    kn::PointerInput input{engine};
};

}  // namespace kinora::test
