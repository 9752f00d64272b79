// The quad drawer and the read-back at the recording size (720×1280), headless. On machines
// without a GPU this measures Mesa's llvmpipe.
#include <benchmark/benchmark.h>

#include <memory>

#include "engine/render/HeadlessGpuContext.h"
#include "engine/render/Renderer.h"

namespace {

struct Gpu {
    std::unique_ptr<kn::HeadlessGpuContext> context = kn::HeadlessGpuContext::Create({720, 1280});
    std::unique_ptr<kn::Renderer> renderer = context ? std::make_unique<kn::Renderer>(*context) : nullptr;
    kn::RenderTargetId target;
    kn::TextureId photo;
    Gpu() {
        if (!renderer) return;
        target = renderer->MakeRenderTarget({.width = 720, .height = 1280});
        kn::Image image = kn::Image::Blank(1024, 1024);
        for (size_t i = 0; i < image.pixels.size(); ++i) image.pixels[i] = static_cast<uint8_t>(i * 7);
        photo = renderer->MakeTextureFrom(image);
    }
};

Gpu& Shared() {
    static Gpu gpu;
    return gpu;
}

// A frame of `quads` textured, half-transparent, rotated quads, finished with glFinish via a
// 1-pixel read so the GPU work is inside the timing.
void DrawQuads(benchmark::State& state) {
    Gpu& gpu = Shared();
    if (!gpu.renderer) {
        state.SkipWithError("no EGL display");
        return;
    }
    kn::Image probe;
    const int quads = static_cast<int>(state.range(0));
    for (auto _ : state) {
        gpu.renderer->BeginPass({.target = gpu.target, .clearColor = kn::Color::Black()});
        for (int i = 0; i < quads; ++i) {
            kn::Quad q;
            q.position = {static_cast<float>(i * 37 % 720), static_cast<float>(i * 53 % 1280)};
            q.size = {160, 160};
            q.pivot = {0.5f, 0.5f};
            q.rotation = static_cast<float>(i);
            q.texture = gpu.photo;
            q.color = {1, 1, 1, 0.5f};
            gpu.renderer->Draw(q);
        }
        gpu.renderer->EndPass();
        gpu.renderer->ReadPixels(gpu.target, probe);
    }
}

// Full-screen photo plus the read-back of the whole 720×1280 frame (what a capture costs).
void FrameAndReadBack(benchmark::State& state) {
    Gpu& gpu = Shared();
    if (!gpu.renderer) {
        state.SkipWithError("no EGL display");
        return;
    }
    kn::Image frame;
    for (auto _ : state) {
        gpu.renderer->BeginPass({.target = gpu.target});
        kn::Quad q;
        q.size = {720, 1280};
        q.texture = gpu.photo;
        gpu.renderer->Draw(q);
        gpu.renderer->EndPass();
        gpu.renderer->ReadPixels(gpu.target, frame);
        benchmark::DoNotOptimize(frame.pixels.data());
    }
}

BENCHMARK(DrawQuads)->Arg(10)->Arg(200)->Arg(2000)->Unit(benchmark::kMillisecond);
BENCHMARK(FrameAndReadBack)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
