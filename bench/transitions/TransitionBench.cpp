// One frame in the middle of a transition at the recording size (720 x 1280), headless: two
// full-screen photos in the slots, the clip held at half its length, and one render of the
// camera image per iteration, finished with glFinish so the GPU's work is inside the timing.
// The live preview's budget is a frame at 60 fps (16.7 ms); the recording's at 30 fps. On
// machines without a GPU this measures Mesa's llvmpipe.
#include <GLES3/gl3.h>
#include <benchmark/benchmark.h>

#include <time.h>

#include <chrono>
#include <memory>
#include <string>

#include "engine/animation/AnimationPlayer.h"
#include "engine/render/HeadlessGpuContext.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/UiRenderer.h"
#include "system/effects/FilterMaterials.h"
#include "system/scenes/Theme1Slideshow.h"
#include "system/slideshow/ThemeImageChange.h"

namespace {

kn::Image Photo(uint8_t seed) {
    kn::Image image = kn::Image::Blank(720, 1280);
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
            image.SetPixel(x, y, {static_cast<uint8_t>(x / 3 + seed), static_cast<uint8_t>(y / 5),
                                  static_cast<uint8_t>((x ^ y) + seed), 255});
    return image;
}

struct Rig {
    std::unique_ptr<kn::HeadlessGpuContext> context = kn::HeadlessGpuContext::Create({720, 1280});
    std::unique_ptr<kn::Renderer> renderer = context ? std::make_unique<kn::Renderer>(*context) : nullptr;
    std::unique_ptr<kn::Engine> engine;
    std::unique_ptr<kn::UiRenderer> ui;
    kinora::Theme1Slideshow slideshow;

    Rig() {
        if (!renderer || !renderer->Valid()) return;
        engine = std::make_unique<kn::Engine>(std::make_unique<kn::FixedStepClock>(1.0 / 60.0));
        ui = std::make_unique<kn::UiRenderer>(*engine, *renderer);
        slideshow = kinora::BuildTheme1Slideshow(engine->CreateScene("Theme1"));
        engine->Step();
        slideshow.controller->ShowPicture(0, kinora::SlidePicture(kinora::OwnedSprite::FromImage(Photo(0))));
        slideshow.controller->ShowPicture(1, kinora::SlidePicture(kinora::OwnedSprite::FromImage(Photo(90))));
        engine->Step();
    }
    ~Rig() {
        if (!engine) return;
        engine->CreateScene("empty");
        engine->Step();
        ui.reset();
    }
    // Plays `name` to half its length; false when there is no such transition.
    bool Middle(const std::string& name) {
        kn::AnimationPlayer& player = *slideshow.animator;
        if (!player.SetTrigger(name)) return false;
        const double half = player.clips->Find(name)->length / 2;
        while (player.ClipTime() < half - 1e-9) engine->Step();
        // The driver finishes its programs on their first draws: keep that out of the timing.
        for (int i = 0; i < 3; ++i) {
            ui->RequestCameraImages();
            ui->RenderFrame();
        }
        glFinish();
        return true;
    }
};

Rig& Shared() {
    static Rig rig;
    return rig;
}

void MiddleOfTransition(benchmark::State& state, const std::string& name) {
    Rig& rig = Shared();
    if (!rig.engine) {
        state.SkipWithError("no EGL display");
        return;
    }
    if (!rig.Middle(name)) {
        state.SkipWithError("no such transition");
        return;
    }
    for (auto _ : state) {
        rig.ui->RequestCameraImages();
        rig.ui->RenderFrame();
        glFinish();
    }
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

// The same with a colour filter on both slots: the transition's program then runs composed
// with the filter (one pass), where without a filter it samples the picture plainly.
void FilteredTransition(benchmark::State& state, const std::string& name, kinora::FilterEffect filter) {
    Rig& rig = Shared();
    if (!rig.engine) {
        state.SkipWithError("no EGL display");
        return;
    }
    static const auto filters = kinora::FilterMaterials::MakeAll(*rig.renderer, rig.ui->shaders());
    rig.slideshow.animator->Stop();
    rig.slideshow.slot0->material = rig.slideshow.slot1->material = filters[static_cast<size_t>(filter)];
    if (!rig.Middle(name)) {
        state.SkipWithError("no such transition");
        return;
    }
    for (auto _ : state) {
        rig.ui->RequestCameraImages();
        rig.ui->RenderFrame();
        glFinish();
    }
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    rig.slideshow.animator->Stop();
    rig.slideshow.slot0->material = rig.slideshow.slot1->material = {};
}

// A whole transition as a recording draws it: every frame of the clip at 30 fps (two steps of
// the 60 fps clock a frame), both slots with a colour filter. Counters: wall and CPU time (all
// threads: the rasteriser's too) a drawn frame, averaged over the clip.
double ProcessSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

void WholeTransition(benchmark::State& state, const std::string& name, kinora::FilterEffect filter) {
    Rig& rig = Shared();
    if (!rig.engine) {
        state.SkipWithError("no EGL display");
        return;
    }
    static const auto filters = kinora::FilterMaterials::MakeAll(*rig.renderer, rig.ui->shaders());
    kn::AnimationPlayer& player = *rig.slideshow.animator;
    player.Stop();
    rig.slideshow.slot0->material = rig.slideshow.slot1->material = filters[static_cast<size_t>(filter)];
    // Headless as a recording runs: no screen pass, only the frames taken are drawn.
    rig.ui->SetScreenShown(false);
    // No name: 30 frames at rest, to compare with.
    auto play = [&](int& frames) {
        if (!name.empty() && !player.SetTrigger(name)) return false;
        for (int rest = 0; name.empty() ? rest < 30 : player.IsPlaying(); ++rest) {
            rig.engine->Step();
            rig.engine->Step();
            rig.ui->RequestCameraImages();
            rig.ui->RenderFrame();
            glFinish();
            ++frames;
        }
        return true;
    };
    int frames = 0;
    if (!play(frames)) {  // once untimed: the driver makes its code for each program and state
        rig.ui->SetScreenShown(true);
        state.SkipWithError("no such transition");
        return;
    }
    frames = 0;
    double wall = 0.0, cpu = 0.0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const double cpuStart = ProcessSeconds();
        play(frames);
        cpu += ProcessSeconds() - cpuStart;
        wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    state.counters["frame_ms"] = frames ? wall * 1e3 / frames : 0.0;
    state.counters["frame_cpu_ms"] = frames ? cpu * 1e3 / frames : 0.0;
    rig.ui->SetScreenShown(true);
    player.Stop();
    rig.slideshow.slot0->material = rig.slideshow.slot1->material = {};
}

// At rest for comparison (every transition of the catalogue follows, registered in main).
void AtRest(benchmark::State& state) {
    Rig& rig = Shared();
    if (!rig.engine) {
        state.SkipWithError("no EGL display");
        return;
    }
    rig.slideshow.animator->Stop();
    for (auto _ : state) {
        rig.ui->RequestCameraImages();
        rig.ui->RenderFrame();
        glFinish();
    }
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

BENCHMARK(AtRest)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);

}  // namespace

BENCHMARK_CAPTURE(FilteredTransition, heart_vintage, std::string("heart"), kinora::FilterEffect::vintage)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);
BENCHMARK_CAPTURE(FilteredTransition, blur_vintage, std::string("blur"), kinora::FilterEffect::vintage)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);
BENCHMARK_CAPTURE(FilteredTransition, blur_zoom, std::string("blur"), kinora::FilterEffect::zoom)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);
// The recording benchmark's transitions (bench/e2e), whole, with its filter.
BENCHMARK_CAPTURE(WholeTransition, fade_vintage, std::string("fade"), kinora::FilterEffect::vintage)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);
BENCHMARK_CAPTURE(WholeTransition, slideleft_vintage, std::string("slideleft"), kinora::FilterEffect::vintage)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);
BENCHMARK_CAPTURE(WholeTransition, circleopen_vintage, std::string("circleopen"), kinora::FilterEffect::vintage)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);
BENCHMARK_CAPTURE(WholeTransition, heart_vintage, std::string("heart"), kinora::FilterEffect::vintage)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);
BENCHMARK_CAPTURE(WholeTransition, pageturn_vintage, std::string("pageturn"), kinora::FilterEffect::vintage)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);
BENCHMARK_CAPTURE(WholeTransition, dissolve_vintage, std::string("dissolve"), kinora::FilterEffect::vintage)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);
BENCHMARK_CAPTURE(WholeTransition, rest_vintage, std::string(), kinora::FilterEffect::vintage)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);
BENCHMARK_CAPTURE(FilteredTransition, heart_zoom, std::string("heart"), kinora::FilterEffect::zoom)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);
// Every transition of the catalogue, by name, so each one's frame cost is printed.
int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    Rig& rig = Shared();
    if (rig.engine && rig.slideshow.animator->clips)
        for (const auto& clip : rig.slideshow.animator->clips->clips)
            benchmark::RegisterBenchmark(("MiddleOfTransition/" + clip->name).c_str(), MiddleOfTransition, clip->name)
                ->Unit(benchmark::kMillisecond)
                ->UseRealTime()
                ->MinTime(0.5);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
