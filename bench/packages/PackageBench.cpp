// Main-thread cost of opening an effect package and making its objects, as the theme's loading
// sequence does it: the package loader's open (decoded on a worker), both component loaders
// (the template built and its pictures' textures made at the first poll, then copied into the
// scene) and the placement. Each engine frame is timed on the main thread with the GPU renderer
// present (textures are made) but no camera image drawn, so the figure is the loading's own
// work: the longest frame of the load, against the longest frame of the same scene afterwards.
// Wall clock, five rounds, the best round kept.
#include <chrono>
#include <cstdio>
#include <memory>

#include "bench/support/BenchOptions.h"
#include "engine/packages/Package.h"
#include "engine/render/HeadlessGpuContext.h"
#include "engine/scene/Engine.h"
#include "engine/ui/Camera.h"
#include "engine/ui/UiRenderer.h"
#include "system/packages/AssetBundleParentSetter.h"
#include "system/packages/BaseAssetBundleLoader.h"
#include "system/packages/BaseComponetsLoader.h"
#include "system/packages/SystemComponentTypes.h"

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

struct Result {
    double longestLoadFrame = 0, longestQuietFrame = 0, totalMs = 0;
    int frames = 0;
};

Result Round(kn::Renderer& renderer, const char* file, const char* sceneTemplate, const char* uiTemplate) {
    kn::Engine engine;
    kn::UiRenderer ui(engine, renderer);
    ui.SetScreenShown(false);
    kn::Scene& scene = engine.CreateScene("Theme1");
    scene.CreateObject("Main Camera")->AddComponent<kn::Camera>();
    auto* package = scene.CreateObject("loader")->AddComponent<kinora::BaseAssetBundleLoader>();
    package->projectSetting.AppMode = kinora::ProjectSettingsData::Mode::release;
    kn::GameObject* root = scene.CreateObject("AssetBundles");
    kn::GameObject* manager = scene.CreateObject("manager");
    auto loader = [&](const char* templateID) {
        auto* l = scene.CreateObject(templateID)->AddComponent<kinora::BaseComponetsLoader>();
        l->templateID = templateID;
        l->root = root;
        l->baseAssetBundleLoader = package;
        return l;
    };
    auto* sceneLoader = loader(sceneTemplate);
    auto* uiLoader = loader(uiTemplate);
    auto* setter = scene.CreateObject("setter")->AddComponent<kinora::AssetBundleParentSetter>();
    setter->assetBundleRoot = root;
    setter->buttonFinder = manager;
    setter->assetBundleObjectID = sceneTemplate;
    engine.Step();

    Result r;
    auto frame = [&](double& longest) {
        const auto start = Clock::now();
        engine.Step();
        const double ms = Ms(Clock::now() - start);
        longest = std::max(longest, ms);
        r.totalMs += ms;
        ++r.frames;
    };
    const auto begin = Clock::now();
    package->UnLoadAssetBundle();
    package->isLoaded = false;
    package->LoadAssetBundle(std::string(KINORA_PACKAGE_DIR) + "/" + file);
    sceneLoader->UnloadObject();
    uiLoader->UnloadObject();
    // Bounded, so a package that fails to load ends the round instead of the program.
    for (int i = 0; i < 100000 && !package->isLoaded; ++i) frame(r.longestLoadFrame);
    sceneLoader->LoadObject();
    uiLoader->LoadObject();
    for (int i = 0; i < 100 && (!sceneLoader->isLoaded || !uiLoader->isLoaded); ++i) frame(r.longestLoadFrame);
    setter->SetParentObjects();
    frame(r.longestLoadFrame);
    r.totalMs = Ms(Clock::now() - begin);
    if (package->isCorrupted || manager->childCount() == 0) std::fprintf(stderr, "%s did not load\n", file);
    for (int i = 0; i < 30; ++i) frame(r.longestQuietFrame);
    return r;
}

}  // namespace

int main(int argc, char** argv) {
    kn::bench::BenchOptions options("package_bench",
                                    "Main-thread cost of opening each sample effect package and placing its objects: the\n"
                                    "longest frame of the load against the longest quiet frame after it.");
    if (const int exit = options.Parse(argc, argv); exit >= 0) return exit;
    kinora::RegisterSystemComponentTypes();
    auto context = kn::HeadlessGpuContext::Create({720, 1280});
    if (!context) {
        std::printf("package_bench: no EGL display\n");
        return 0;
    }
    kn::Renderer renderer(*context);
    struct Kind {
        const char* file;
        const char* scene;
        const char* ui;
    } kinds[] = {{"particles.zip", "ParticleEffects", "ParticleUI"},
                 {"equalizers.zip", "EqualizerEffects", "EqualizerUI"},
                 {"frames.zip", "FrameEffects", "FrameUI"},
                 {"overlays.zip", "OverlayEffects", "OverlayUI"}};
    std::printf("%-16s %22s %22s %18s\n", "package", "longest loading frame", "longest quiet frame", "open to placed");
    for (const Kind& k : kinds) {
        Result best;
        for (int round = 0; round < 5; ++round) {
            Result r = Round(renderer, k.file, k.scene, k.ui);
            if (round == 0 || r.longestLoadFrame < best.longestLoadFrame) best = r;
        }
        std::printf("%-16s %19.2f ms %19.2f ms %15.1f ms\n", k.file, best.longestLoadFrame, best.longestQuietFrame,
                    best.totalMs);
    }
    return 0;
}
