// The slideshow frame at the recording size (720 x 1280) with each colour filter on both image
// slots (the transition mask open, so both are drawn full screen, as mid-transition), headless.
// Each iteration is one engine frame, rendering included, finished with glFinish. A filter is
// drawn in place of the slot's plain picture (no extra pass), so the difference to `none` is
// the whole cost of the filter. On machines without a GPU this measures Mesa's llvmpipe.
// FilterQuad times the program alone: one 720 x 1280 quad of the photo through it into a
// colour-only target, per iteration (the live preview's budget for it is well under half of a
// 60 fps frame, since the photo, captions, particles and the interface share that frame).
#include <GLES3/gl3.h>
#include <benchmark/benchmark.h>

#include <array>
#include <memory>
#include <string>

#include "engine/render/HeadlessGpuContext.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/UiRenderer.h"
#include "system/effects/FilterMaterials.h"
#include "system/scenes/Theme1Slideshow.h"
#include "system/slideshow/OwnedSprite.h"
#include "tests/support/ReferencePicture.h"

namespace {

struct FilteredFrame {
    std::unique_ptr<kn::HeadlessGpuContext> context = kn::HeadlessGpuContext::Create({720, 1280});
    std::unique_ptr<kn::Renderer> renderer = context ? std::make_unique<kn::Renderer>(*context) : nullptr;
    std::unique_ptr<kn::Engine> engine;
    std::unique_ptr<kn::UiRenderer> ui;
    kinora::Theme1Slideshow slideshow;
    kinora::OwnedSprite photo;
    std::array<kn::MaterialId, kinora::kFilterEffectCount> materials{};
    kn::TextureId picture;
    kn::RenderTargetId target;

    FilteredFrame() {
        if (!renderer || !renderer->Valid()) return;
        engine = std::make_unique<kn::Engine>();
        ui = std::make_unique<kn::UiRenderer>(*engine, *renderer);
        slideshow = kinora::BuildTheme1Slideshow(engine->CreateScene("Theme1"));
        photo = kinora::OwnedSprite::FromImage(kn::test::ReferencePicture());
        slideshow.slot0->sprite = photo.sprite();
        slideshow.slot1->sprite = photo.sprite();
        // Open the transition mask above slot 1, wherever it sits among the slot's ancestors.
        for (kn::GameObject* o = slideshow.slot1->gameObject()->parent(); o; o = o->parent())
            if (o->GetComponent<kn::Mask>())
                if (auto* shape = o->GetComponent<kn::UiImage>()) {
                    shape->fillAmount = 1.0f;
                    break;
                }
        materials = kinora::FilterMaterials::MakeAll(*renderer, ui->shaders());
        picture = renderer->MakeTextureFrom(kn::test::ReferencePicture());
        target = renderer->MakeRenderTarget({.width = 720, .height = 1280, .noDepthStencil = true});
        engine->Step();
    }
    ~FilteredFrame() {
        if (!engine) return;
        engine->CreateScene("empty");
        photo.Reset();
        ui.reset();
    }
};

FilteredFrame& Shared() {
    static FilteredFrame frame;
    return frame;
}

void Filter(benchmark::State& state) {
    FilteredFrame& f = Shared();
    if (!f.engine) {
        state.SkipWithError("no EGL display");
        return;
    }
    const auto filter = static_cast<kinora::FilterEffect>(state.range(0));
    state.SetLabel(std::string(kinora::FilterEffectName(filter)));
    f.slideshow.slot0->material = f.materials[static_cast<size_t>(filter)];
    f.slideshow.slot1->material = f.materials[static_cast<size_t>(filter)];
    f.engine->Step();
    glFinish();
    for (auto _ : state) {
        f.engine->Step();
        glFinish();
    }
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void FilterQuad(benchmark::State& state) {
    FilteredFrame& f = Shared();
    if (!f.engine) {
        state.SkipWithError("no EGL display");
        return;
    }
    const auto filter = static_cast<kinora::FilterEffect>(state.range(0));
    state.SetLabel(std::string(kinora::FilterEffectName(filter)));
    kn::Quad quad;
    quad.size = {720, 1280};
    quad.texture = f.picture;
    quad.material = f.materials[static_cast<size_t>(filter)];
    // The animated filters at a time of their cycle where nothing is at rest.
    f.renderer->SetTime(1.3f);
    auto draw = [&] {
        f.renderer->BeginPass({.target = f.target, .keepContents = true});
        f.renderer->Draw(quad);
        f.renderer->EndPass();
        glFinish();
    };
    draw();  // the driver finishes a program on its first draw: keep that out of the timing
    for (auto _ : state) draw();
}

BENCHMARK(Filter)->DenseRange(0, kinora::kFilterEffectCount - 1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(FilterQuad)->DenseRange(0, kinora::kFilterEffectCount - 1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
