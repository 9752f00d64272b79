// Decoding a 12-megapixel photo (4000×3000 JPEG, made at start-up): full size, and reduced
// for a 720×1280 rendering target as the slideshow loads it.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <vector>

#include "engine/media/image/ImageDecoder.h"
#include "tests/engine/media/image/TestImages.h"

namespace {

// Built on the first call and kept; both benchmarks fetch it before their loops, so making and
// encoding the picture is never timed.
const std::vector<uint8_t>& Photo() {
    static const std::vector<uint8_t> bytes = [] {
        // Gradients with grain, so the file has photo-like detail (about 1.5 bits a pixel).
        kn::Image image = kn::Image::Blank(4000, 3000);
        std::mt19937 rng(7);
        std::uniform_int_distribution<int> grain(-12, 12);
        for (int y = 0; y < image.height; ++y) {
            for (int x = 0; x < image.width; ++x) {
                // Grain can push a value out of range: 0 - 12 becomes 0, and 254 + 12 = 266
                // becomes 255 instead of wrapping to 10 in the cast.
                auto clamp = [](int v) { return static_cast<uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v); };
                image.SetPixel(x, y, {clamp(x * 255 / 4000 + grain(rng)), clamp(y * 255 / 3000 + grain(rng)),
                                      clamp(((x / 50 + y / 50) % 2) * 120 + 60 + grain(rng)), 255});
            }
        }
        return kn::test::EncodeJpeg(image, {.quality = 90});
    }();
    return bytes;
}

void DecodeFullSize(benchmark::State& state) {
    const auto& bytes = Photo();
    for (auto _ : state) {
        kn::DecodeResult result = kn::ImageDecoder::Decode(bytes);
        // The width test keeps a reduced picture from passing as a full-size decode.
        if (!result.Ok() || result.image.width != 4000) state.SkipWithError(result.error.c_str());
        benchmark::DoNotOptimize(result.image.pixels.data());
    }
    state.counters["file_MB"] = static_cast<double>(bytes.size()) / 1e6;
}

void DecodeFor720x1280(benchmark::State& state) {
    const auto& bytes = Photo();
    int width = 0, height = 0;
    for (auto _ : state) {
        // Height is the tighter limit: 3000 / 1280 is about 2.3 and 4000 / 720 about 5.6, so an
        // even reduction beyond 2.3 would fall short of minHeight.
        kn::DecodeResult result = kn::ImageDecoder::Decode(bytes, {.minWidth = 720, .minHeight = 1280});
        if (!result.Ok()) state.SkipWithError(result.error.c_str());
        width = result.image.width;
        height = result.image.height;
        benchmark::DoNotOptimize(result.image.pixels.data());
    }
    // The size from the last decode goes into the report, showing how far the picture was reduced.
    state.counters["out_w"] = width;
    state.counters["out_h"] = height;
}

BENCHMARK(DecodeFullSize)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(DecodeFor720x1280)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
