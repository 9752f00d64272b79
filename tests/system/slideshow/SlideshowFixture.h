#pragma once
// The slideshow part of the theme scene on the fixed-step clock (60 frames a second), with the
// controllers it talks to: PluginInterface on a recording host bridge, the loading overlay and
// the editing screen's text set. A fresh preference store and picture folder per test. With
// `WithGpu()` the scene also renders headless at a quarter of 720 x 1280.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/bridge/Bridge.h"
#include "engine/prefs/PrefStore.h"
#include "engine/render/HeadlessGpuContext.h"
#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/UiRenderer.h"
#include "system/host/PluginInterface.h"
#include "system/recording/LoaderManager.h"
#include "system/scenes/Theme1Slideshow.h"
#include "system/slideshow/ThemeImageChange.h"
#include "system/slideshow/TransitionManager.h"
#include "system/views/ViewAniamtionUI.h"
#include "tests/support/RecordingBridge.h"
#include "tests/system/slideshow/TestPictures.h"

namespace kinora::test {

namespace fs = std::filesystem;

class SlideshowFixture : public ::testing::Test {
protected:
    static constexpr const char* kBridge = "test.kinora.SlideshowBridge";

    void SetUp() override {
        std::string pattern = (fs::path(::testing::TempDir()) / "slideshowXXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir = pattern;
        kn::PrefStore::SetCurrent(std::make_unique<kn::PrefStore>(dir / "prefs.sqlite"));
        host = std::make_unique<kn::RecordingBridge>(kBridge);
        if (WithGpu()) {
            std::string why;
            if (!kn::HeadlessGpuContext::DisplayAvailable(&why)) GTEST_SKIP() << "no EGL display: " << why;
            context = kn::HeadlessGpuContext::Create({.width = 180, .height = 320});
            ASSERT_TRUE(context);
            renderer = std::make_unique<kn::Renderer>(*context);
            ui = std::make_unique<kn::UiRenderer>(engine, *renderer);
        }
        ProjectSettingsData settings;
        settings.AppMode = ProjectSettingsData::Mode::release;
        settings.pluginClassName = kBridge;
        plugin = scene.CreateObject("PluginInterface")->AddComponent<PluginInterface>(settings);
        loader = scene.CreateObject("LoaderManager")->AddComponent<LoaderManager>();
        loaderUI = scene.CreateObject("loaderUI", loader->gameObject());
        loaderUI->SetActive(false);
        loader->loaderUI = loaderUI;
        view = scene.CreateObject("ViewAniamtionUI")->AddComponent<ViewAniamtionUI>();
        slideshow = BuildTheme1Slideshow(scene);
        c = slideshow.controller;
        engine.Step();  // Start of everything
    }
    void TearDown() override {
        // The scene goes before the renderer it drew with, then the store.
        engine.CreateScene("empty");
        ui.reset();
        renderer.reset();
        context.reset();
        host.reset();
        kn::PrefStore::SetCurrent(nullptr);
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    virtual bool WithGpu() const { return false; }

    // A solid PNG of that size in the test folder; sizes tell pictures apart.
    std::string Picture(const std::string& name, int width, int height, std::array<uint8_t, 4> rgba = {200, 0, 0, 255}) {
        const std::string path = (dir / name).string();
        EXPECT_TRUE(WriteSolidPng(path, width, height, rgba));
        return path;
    }
    static ImageList Record(const std::string& url) {
        ImageList r;
        r.url = url;
        return r;
    }
    std::vector<int> Keys() const {
        std::vector<int> keys;
        if (c->cardImageDictonary)
            for (const auto& [key, picture] : *c->cardImageDictonary) keys.push_back(key);
        return keys;
    }
    static kn::Vec2 Size(const kn::Sprite& s) { return s.size; }

    kn::Engine engine;
    kn::Scene& scene = engine.CreateScene("Theme1");
    fs::path dir;
    std::unique_ptr<kn::RecordingBridge> host;
    std::unique_ptr<kn::HeadlessGpuContext> context;
    std::unique_ptr<kn::Renderer> renderer;
    std::unique_ptr<kn::UiRenderer> ui;
    PluginInterface* plugin = nullptr;
    LoaderManager* loader = nullptr;
    kn::GameObject* loaderUI = nullptr;
    ViewAniamtionUI* view = nullptr;
    Theme1Slideshow slideshow;
    ThemeImageChange* c = nullptr;
};

}  // namespace kinora::test
