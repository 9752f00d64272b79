// One slideshow frame at the recording size (720 x 1280), headless: both image slots showing a
// full-screen photo (the transition mask open, as in the middle of a transition) and both
// captions shown. Each iteration is one engine frame, rendering included, finished with glFinish
// so the GPU's work is inside the timing; "fps" is frames per second of that. On machines
// without a GPU this measures Mesa's llvmpipe.
#include <GLES3/gl3.h>
#include <benchmark/benchmark.h>

#include <memory>

#include "engine/render/HeadlessGpuContext.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/UiRenderer.h"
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

struct SlideshowFrame {
    std::unique_ptr<kn::HeadlessGpuContext> context = kn::HeadlessGpuContext::Create({720, 1280});
    std::unique_ptr<kn::Renderer> renderer = context ? std::make_unique<kn::Renderer>(*context) : nullptr;
    std::unique_ptr<kn::Engine> engine;
    std::unique_ptr<kn::UiRenderer> ui;
    kinora::Theme1Slideshow slideshow;
    kinora::OwnedSprite photos[2];

    SlideshowFrame() {
        if (!renderer || !renderer->Valid()) return;
        engine = std::make_unique<kn::Engine>();
        ui = std::make_unique<kn::UiRenderer>(*engine, *renderer);
        slideshow = kinora::BuildTheme1Slideshow(engine->CreateScene("Theme1"));
        photos[0] = kinora::OwnedSprite::FromImage(Photo(0));
        photos[1] = kinora::OwnedSprite::FromImage(Photo(90));
        slideshow.slot0->sprite = photos[0].sprite();
        slideshow.slot1->sprite = photos[1].sprite();
        // Slot 1 shows through the transition mask above it: open it fully.
        for (kn::GameObject* o = slideshow.slot1->gameObject()->parent(); o != nullptr; o = o->parent()) {
            if (o->GetComponent<kn::Mask>() == nullptr) continue;
            if (auto* shape = o->GetComponent<kn::UiImage>()) shape->fillAmount = 1.0f;
            break;
        }
        engine->Step();
        Caption(*slideshow.caption0, "Evening walk", "left", "top");
        Caption(*slideshow.caption1, "Somewhere far away", "center", "bottom");
        engine->Step();
    }
    ~SlideshowFrame() {
        if (!engine) return;
        engine->CreateScene("empty");
        for (auto& p : photos) p.Reset();
        ui.reset();
    }
    static void Caption(kinora::ThemeText& caption, const char* text, const char* x, const char* y) {
        caption.SetText(text);
        caption.SetFontColor("#FFFFFF");
        caption.SetFontType("sniglet");
        caption.SetFontSize("45");
        caption.SetAnchor(x, y);
    }
};

SlideshowFrame& Shared() {
    static SlideshowFrame frame;
    return frame;
}

// The frame between image changes: nothing re-rasterised.
void SteadyFrame(benchmark::State& state) {
    SlideshowFrame& f = Shared();
    if (!f.engine) {
        state.SkipWithError("no EGL display");
        return;
    }
    for (auto _ : state) {
        f.engine->Step();
        glFinish();
    }
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

// The frame at an image change: both captions get a new text and are laid out and rasterised.
void CaptionChangeFrame(benchmark::State& state) {
    SlideshowFrame& f = Shared();
    if (!f.engine) {
        state.SkipWithError("no EGL display");
        return;
    }
    bool flip = false;
    for (auto _ : state) {
        flip = !flip;
        f.slideshow.caption0->SetText(flip ? "Evening walk" : "Morning run");
        f.slideshow.caption1->SetText(flip ? "Somewhere far away" : "Back home again");
        f.engine->Step();
        glFinish();
    }
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

BENCHMARK(SteadyFrame)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(CaptionChangeFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
