// Every filter program drawn once at the recording size (720 x 1280) over the same reference
// picture: each compiles, none gives a black or broken frame, and each looks different from
// every other (the unfiltered `none` included). The frames are also put on a contact sheet,
// build/filters-contact-sheet.png, for people to judge them by eye.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "engine/log/Log.h"
#include "engine/render/HeadlessGpuContext.h"
#include "engine/render/Renderer.h"
#include "engine/render/ShaderCache.h"
#include "engine/text/FontRegistry.h"
#include "engine/text/TextLayout.h"
#include "engine/text/TextRasterizer.h"
#include "system/effects/FilterMaterials.h"
#include "tests/engine/media/image/TestImages.h"
#include "tests/support/ReferencePicture.h"

namespace kinora {
namespace {

constexpr int kWidth = 720, kHeight = 1280;
constexpr int kBlock = 40;  // signature cells: 18 x 32 of them
constexpr int kThumbW = 180, kThumbH = 320, kLabelH = 34, kColumns = 7;
constexpr float kFrameTime = 1.3f;  // seconds on the clock the animated filters see

// Per cell: mean red, green, blue and the mean luma gradient (so sharpening and smoothing,
// which keep the means, still show), all in 0 … 1.
struct Signature {
    std::vector<float> values;
};

// Reads the frame's bytes directly: these loops run over every pixel of 33 frames, and the
// sanitizer build makes every accessor call costly.
Signature SignatureOf(const kn::Image& image) {
    const int w = image.width, h = image.height;
    const uint8_t* px = image.pixels.data();
    std::vector<float> luma(static_cast<size_t>(w) * static_cast<size_t>(h));
    for (size_t i = 0; i < luma.size(); ++i)
        luma[i] = (0.299f * px[i * 4] + 0.587f * px[i * 4 + 1] + 0.114f * px[i * 4 + 2]) / 255.0f;
    Signature s;
    for (int by = 0; by < h / kBlock; ++by) {
        for (int bx = 0; bx < w / kBlock; ++bx) {
            float r = 0, g = 0, b = 0, grad = 0;
            for (int y = by * kBlock; y < (by + 1) * kBlock; ++y) {
                const size_t row = static_cast<size_t>(y) * static_cast<size_t>(w);
                for (int x = bx * kBlock; x < (bx + 1) * kBlock; ++x) {
                    const size_t i = row + static_cast<size_t>(x);
                    r += px[i * 4], g += px[i * 4 + 1], b += px[i * 4 + 2];
                    if (x + 1 < w && y + 1 < h)
                        grad += std::abs(luma[i + 1] - luma[i]) + std::abs(luma[i + static_cast<size_t>(w)] - luma[i]);
                }
            }
            const float n = kBlock * kBlock;
            s.values.insert(s.values.end(), {r / n / 255.0f, g / n / 255.0f, b / n / 255.0f, grad / n * 4.0f});
        }
    }
    return s;
}

float Difference(const Signature& a, const Signature& b) {
    float sum = 0.0f;
    for (size_t i = 0; i < a.values.size(); ++i) sum += std::abs(a.values[i] - b.values[i]);
    return sum / static_cast<float>(a.values.size());
}

class FilterLookTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        std::string why;
        if (!kn::HeadlessGpuContext::DisplayAvailable(&why)) {
            skip_ = "no EGL display: " + why;
            return;
        }
        context_ = kn::HeadlessGpuContext::Create({kWidth, kHeight});
        if (!context_) return;
        renderer_ = std::make_unique<kn::Renderer>(*context_);
        shaders_ = std::make_unique<kn::ShaderCache>(*renderer_);
        kn::LogCapture log;
        const auto materials = FilterMaterials::MakeAll(*renderer_, *shaders_);
        errors_ = log.Texts(kn::LogLevel::Error);
        const kn::TextureId picture = renderer_->MakeTextureFrom(kn::test::ReferencePicture(kWidth, kHeight));
        const kn::RenderTargetId target = renderer_->MakeRenderTarget({.width = kWidth, .height = kHeight});
        renderer_->SetTime(kFrameTime);
        for (FilterEffect filter : AllFilterEffects()) {
            kn::Image frame;
            DrawWhole(target, picture, materials[static_cast<size_t>(filter)], frame);
            frames_.push_back(Shrink(frame));
            signatures_.push_back(SignatureOf(frame));
            brightness_.push_back(MeanAndSpread(frame));
        }
    }
    static void TearDownTestSuite() {
        shaders_.reset();
        renderer_.reset();
        context_.reset();
    }
    // The picture through the material over the whole target, read back.
    static bool DrawWhole(kn::RenderTargetId target, kn::TextureId picture, kn::MaterialId material, kn::Image& frame) {
        renderer_->BeginPass({.target = target, .clearColor = kn::Color::Black()});
        kn::Quad q;
        q.size = {kWidth, kHeight};
        q.texture = picture;
        q.material = material;
        renderer_->Draw(q);
        renderer_->EndPass();
        return renderer_->ReadPixels(target, frame);
    }
    void SetUp() override {
        if (!skip_.empty()) GTEST_SKIP() << skip_;
        ASSERT_NE(renderer_, nullptr);
    }

    // A quarter-size copy for the contact sheet (box filter over 4 x 4).
    static kn::Image Shrink(const kn::Image& frame) {
        kn::Image out = kn::Image::Blank(kThumbW, kThumbH);
        const size_t stride = static_cast<size_t>(frame.width) * 4;
        for (int y = 0; y < kThumbH; ++y)
            for (int x = 0; x < kThumbW; ++x) {
                int sum[4] = {};
                for (int j = 0; j < 4; ++j) {
                    const uint8_t* p = frame.pixels.data() + static_cast<size_t>(y * 4 + j) * stride + static_cast<size_t>(x) * 16;
                    for (int i = 0; i < 16; ++i) sum[i % 4] += p[i];
                }
                uint8_t* o = out.pixels.data() + (static_cast<size_t>(y) * kThumbW + static_cast<size_t>(x)) * 4;
                for (int c = 0; c < 4; ++c) o[c] = static_cast<uint8_t>(sum[c] / 16);
            }
        return out;
    }
    // Mean luma and the share of pixels that are black or far from the mean.
    struct Light {
        float mean = 0, spread = 0, black = 0;
    };
    static Light MeanAndSpread(const kn::Image& frame) {
        double sum = 0, squares = 0;
        size_t black = 0;
        const size_t n = static_cast<size_t>(frame.width) * static_cast<size_t>(frame.height);
        for (size_t i = 0; i < n; ++i) {
            const uint8_t* p = frame.pixels.data() + i * 4;
            const double l = (0.299 * p[0] + 0.587 * p[1] + 0.114 * p[2]) / 255.0;
            sum += l;
            squares += l * l;
            if (p[0] < 3 && p[1] < 3 && p[2] < 3) ++black;
        }
        const double mean = sum / static_cast<double>(n);
        return {static_cast<float>(mean), static_cast<float>(std::sqrt(std::max(0.0, squares / static_cast<double>(n) - mean * mean))),
                static_cast<float>(static_cast<double>(black) / static_cast<double>(n))};
    }

    static inline std::string skip_;
    static inline std::unique_ptr<kn::HeadlessGpuContext> context_;
    static inline std::unique_ptr<kn::Renderer> renderer_;
    static inline std::unique_ptr<kn::ShaderCache> shaders_;
    static inline std::vector<std::string> errors_;
    static inline std::vector<kn::Image> frames_;
    static inline std::vector<Signature> signatures_;
    static inline std::vector<Light> brightness_;
};

TEST_F(FilterLookTest, EveryProgramCompilesOnceWithoutAnError) {
    EXPECT_EQ(shaders_->compileCount(), kFilterEffectCount);
    for (FilterEffect filter : AllFilterEffects())
        EXPECT_EQ(renderer_->State(shaders_->Fragment(FilterMaterials::ProgramPath(filter))), kn::ResourceState::Valid)
            << FilterEffectName(filter);
    for (const std::string& line : errors_) ADD_FAILURE() << line;
}

TEST_F(FilterLookTest, NoFrameIsBlackFlatOrBroken) {
    // The reference picture has no black at all; a program that produces NaN or reads nothing
    // shows up as black or as one flat colour. Palettes with black (the retro ones, the
    // threshold) legitimately make a good part of a dusk picture black, not all of it.
    for (FilterEffect filter : AllFilterEffects()) {
        const Light& l = brightness_[static_cast<size_t>(filter)];
        SCOPED_TRACE(std::string(FilterEffectName(filter)));
        EXPECT_GT(l.mean, 0.12f);
        EXPECT_LT(l.mean, 0.9f);
        EXPECT_GT(l.spread, 0.06f);
        EXPECT_LT(l.black, 0.6f);
    }
}

TEST_F(FilterLookTest, EveryFilterLooksDifferentFromEveryOther) {
    float closest = 1.0f;
    std::string pair;
    for (size_t a = 0; a < signatures_.size(); ++a) {
        for (size_t b = a + 1; b < signatures_.size(); ++b) {
            const float d = Difference(signatures_[a], signatures_[b]);
            const std::string names = std::string(FilterEffectName(static_cast<FilterEffect>(a))) + " / " +
                                      std::string(FilterEffectName(static_cast<FilterEffect>(b)));
            EXPECT_GT(d, 0.01f) << names << " look alike (difference " << d << ")";
            if (d < closest) closest = d, pair = names;
        }
    }
    std::cout << "closest pair: " << pair << " (" << closest << ")\n";
}

// How closely one channel of a thumbnail follows the unfiltered one, pixel by pixel (Pearson
// correlation; channel 3 is the luma).
float Likeness(const kn::Image& a, const kn::Image& b, int channel) {
    auto value = [channel](const kn::Image& im, int x, int y) {
        auto p = im.Pixel(x, y);
        return channel < 3 ? p[static_cast<size_t>(channel)] / 255.0 : (0.299 * p[0] + 0.587 * p[1] + 0.114 * p[2]) / 255.0;
    };
    double sa = 0, sb = 0, saa = 0, sbb = 0, sab = 0;
    const double n = static_cast<double>(a.width) * a.height;
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x) {
            const double u = value(a, x, y), v = value(b, x, y);
            sa += u, sb += v, saa += u * u, sbb += v * v, sab += u * v;
        }
    const double cov = sab / n - sa / n * sb / n;
    const double va = saa / n - sa / n * sa / n, vb = sbb / n - sb / n * sb / n;
    return va > 0 && vb > 0 ? static_cast<float>(cov / std::sqrt(va * vb)) : 0.0f;
}

TEST_F(FilterLookTest, TheHologramKeepsThePictureRecognisable) {
    // A hologram look over the picture, not in place of it: at a quarter of the size its
    // brightness follows the picture's closely and its colours still show.
    const kn::Image& plain = frames_[static_cast<size_t>(FilterEffect::none)];
    const kn::Image& holo = frames_[static_cast<size_t>(FilterEffect::hologram)];
    const float luma = Likeness(plain, holo, 3);
    const float red = Likeness(plain, holo, 0);
    std::cout << "hologram likeness: luma " << luma << ", red " << red << ", mean luma "
              << brightness_[static_cast<size_t>(FilterEffect::hologram)].mean << "\n";
    EXPECT_GT(luma, 0.9f);
    EXPECT_GT(red, 0.6f);
    EXPECT_GT(brightness_[static_cast<size_t>(FilterEffect::hologram)].mean,
              0.8f * brightness_[static_cast<size_t>(FilterEffect::none)].mean);
}

// The grain of the film-like filters over a flat grey picture: present, of the authored
// strength, and different from one grain cell to the next (a hash that loses its bits gives
// none, one that repeats gives stripes).
TEST_F(FilterLookTest, GrainFiltersAddFineGrainOfTheirStrength) {
    struct GrainCase {
        FilterEffect filter;
        float low, high;  // the spread of differences 3 pixels apart, in levels of green
    };
    const GrainCase cases[] = {{FilterEffect::vintage, 3.0f, 8.0f}, {FilterEffect::night, 7.0f, 18.0f}};
    kn::Image grey = kn::Image::Blank(kWidth, kHeight);
    for (size_t i = 0; i < grey.pixels.size(); ++i) grey.pixels[i] = i % 4 == 3 ? 255 : 110;
    const kn::TextureId picture = renderer_->MakeTextureFrom(grey);
    const kn::RenderTargetId target = renderer_->MakeRenderTarget({.width = kWidth, .height = kHeight});
    for (const GrainCase& c : cases) {
        SCOPED_TRACE(std::string(FilterEffectName(c.filter)));
        const kn::MaterialId material = shaders_->MakeMaterial(FilterMaterials::ProgramPath(c.filter));
        kn::Image frame;
        ASSERT_TRUE(DrawWhole(target, picture, material, frame));
        // The middle of the frame, where the vignette is flat; one row per scan line phase.
        double sum = 0, squares = 0;
        int n = 0, same = 0;
        for (int y = kHeight / 2 - 100; y < kHeight / 2 + 100; ++y)
            for (int x = kWidth / 2 - 150; x < kWidth / 2 + 150; ++x) {
                const int d = frame.Pixel(x + 3, y)[1] - frame.Pixel(x, y)[1];
                sum += d, squares += d * d, ++n, same += d == 0;
            }
        const double mean = sum / n, spread = std::sqrt(squares / n - mean * mean);
        EXPECT_NEAR(mean, 0.0, 0.5);
        EXPECT_GT(spread, c.low);
        EXPECT_LT(spread, c.high);
        EXPECT_LT(same, n / 4);  // three pixels on is another cell, with other grain
        renderer_->DestroyMaterial(material);
    }
    renderer_->DestroyRenderTarget(target);
    renderer_->DestroyTexture(picture);
}

// The pointwise filters whose colour maths is folded into fewer operations, against their
// authored steps written out one by one (as their programs' comments describe them), over flat
// colours: vintage at the music's quietest and loudest fade, in the middle of the frame (no
// vignette) and in a corner (its darkest); shiny in the middle, its gloss band included. Block
// means, so that vintage's zero-mean grain drops out; within a level.
TEST_F(FilterLookTest, FoldedColourMathsGivesTheAuthoredSteps) {
    struct Rgb {
        double r, g, b;
    };
    using Reference = Rgb (*)(Rgb c, double fade, double u, double v);
    // GLSL mix().
    static constexpr auto kMix = +[](double a, double b, double t) { return a + (b - a) * t; };
    const Reference vintage = [](Rgb c, double fade, double u, double v) {
        const double sepia[3] = {0.393 * c.r + 0.769 * c.g + 0.189 * c.b, 0.349 * c.r + 0.686 * c.g + 0.168 * c.b,
                                 0.272 * c.r + 0.534 * c.g + 0.131 * c.b};
        const double warm[3] = {0.06, 0.03, -0.02}, paper[3] = {0.93, 0.86, 0.72};
        const double in[3] = {c.r, c.g, c.b};
        const double dx = u - 0.5, dy = (v - 0.5) * 0.8;
        const double t = std::clamp((std::sqrt(dx * dx + dy * dy) * 1.2 - 0.2) / 0.55, 0.0, 1.0);
        const double vignette = 1.0 - 0.45 * t * t * (3.0 - 2.0 * t);
        double out[3];
        for (int i = 0; i < 3; ++i) {
            double col = kMix(in[i], sepia[i], 0.55);
            col = kMix(0.5, col, 0.82) + warm[i];
            col = kMix(col, paper[i], 0.12 + fade * 0.6);
            out[i] = std::clamp(col * vignette, 0.0, 1.0) * 255.0;
        }
        return Rgb{out[0], out[1], out[2]};
    };
    const Reference shiny = [](Rgb c, double, double u, double v) {
        double col[3] = {(c.r - 0.5) * 1.2 + 0.53, (c.g - 0.5) * 1.2 + 0.53, (c.b - 0.5) * 1.2 + 0.53};
        const double luma = 0.299 * col[0] + 0.587 * col[1] + 0.114 * col[2];
        const double phase = kFrameTime * 0.35;
        const double x = u + v * 0.6 - (phase - std::floor(phase)) * 2.4 + 0.4;
        const double band = std::exp(-x * x * 60.0) + 0.4 * std::exp(-(x + 0.12) * (x + 0.12) * 300.0);
        double out[3];
        for (int i = 0; i < 3; ++i) out[i] = std::clamp(kMix(luma, col[i], 1.25) + band * 0.4, 0.0, 1.0) * 255.0;
        return Rgb{out[0], out[1], out[2]};
    };
    constexpr int kSide = 40;
    const int middle[2] = {kWidth / 2 - kSide / 2, kHeight / 2 - kSide / 2}, corner[2] = {8, 8};
    const struct {
        FilterEffect filter;
        Reference reference;
        std::vector<double> fades;
        std::vector<const int*> blocks;
    } cases[] = {
        {FilterEffect::vintage, vintage, {0.0, 0.5}, {middle, corner}},
        {FilterEffect::shiny, shiny, {0.0}, {middle}},
    };
    const Rgb colours[] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {110 / 255.0, 110 / 255.0, 110 / 255.0},
                           {1, 1, 1}, {0, 0, 0}, {200 / 255.0, 120 / 255.0, 40 / 255.0}};
    const kn::RenderTargetId target = renderer_->MakeRenderTarget({.width = kWidth, .height = kHeight});
    renderer_->SetTime(kFrameTime);
    for (const auto& filterCase : cases) {
        const kn::MaterialId material = shaders_->MakeMaterial(FilterMaterials::ProgramPath(filterCase.filter));
        for (const Rgb& c : colours)
            for (const double fade : filterCase.fades) {
                SCOPED_TRACE(testing::Message() << FilterEffectName(filterCase.filter) << " colour " << c.r << ","
                                                << c.g << "," << c.b << " fade " << fade);
                kn::Image flat = kn::Image::Blank(kWidth, kHeight);
                const uint8_t bytes[4] = {static_cast<uint8_t>(std::lround(c.r * 255)),
                                          static_cast<uint8_t>(std::lround(c.g * 255)),
                                          static_cast<uint8_t>(std::lround(c.b * 255)), 255};
                for (size_t i = 0; i < flat.pixels.size(); ++i) flat.pixels[i] = bytes[i % 4];
                const kn::TextureId picture = renderer_->MakeTextureFrom(flat);
                renderer_->SetFloat(material, "_ColorFilters_Fade_1", static_cast<float>(fade));
                kn::Image frame;
                ASSERT_TRUE(DrawWhole(target, picture, material, frame));
                const Rgb exact{bytes[0] / 255.0, bytes[1] / 255.0, bytes[2] / 255.0};
                for (const int* block : filterCase.blocks) {
                    double drawn[3] = {}, expected[3] = {};
                    for (int y = block[1]; y < block[1] + kSide; ++y)
                        for (int x = block[0]; x < block[0] + kSide; ++x) {
                            const auto p = frame.Pixel(x, y);
                            const Rgb e = filterCase.reference(exact, fade, (x + 0.5) / kWidth, (y + 0.5) / kHeight);
                            drawn[0] += p[0], drawn[1] += p[1], drawn[2] += p[2];
                            expected[0] += e.r, expected[1] += e.g, expected[2] += e.b;
                        }
                    for (int i = 0; i < 3; ++i)
                        EXPECT_NEAR(drawn[i] / (kSide * kSide), expected[i] / (kSide * kSide), 1.0)
                            << "channel " << i << " of the block at " << block[0] << "," << block[1];
                }
                renderer_->DestroyTexture(picture);
            }
        renderer_->DestroyMaterial(material);
    }
    renderer_->DestroyRenderTarget(target);
}

TEST_F(FilterLookTest, AContactSheetOfAllFiltersIsWritten) {
    const int rows = (kFilterEffectCount + kColumns - 1) / kColumns;
    kn::Image sheet = kn::Image::Blank(kColumns * kThumbW, rows * (kThumbH + kLabelH));
    for (size_t i = 0; i < sheet.pixels.size(); ++i) sheet.pixels[i] = i % 4 == 3 ? 255 : 24;
    kn::FontRegistry fonts;
    const bool haveFonts = fonts.LoadThemeFonts();
    kn::TextLayout layout(fonts);
    for (FilterEffect filter : AllFilterEffects()) {
        const int i = static_cast<int>(filter);
        const int x0 = (i % kColumns) * kThumbW, y0 = (i / kColumns) * (kThumbH + kLabelH);
        const kn::Image& thumb = frames_[static_cast<size_t>(i)];
        for (int y = 0; y < kThumbH; ++y)
            for (int x = 0; x < kThumbW; ++x) sheet.SetPixel(x0 + x, y0 + y, thumb.Pixel(x, y));
        if (!haveFonts) continue;
        kn::TextStyle style;
        style.font = fonts.Find("exo");
        style.pixelSize = 20;
        style.horizontal = kn::HorizontalAlign::Center;
        style.vertical = kn::VerticalAlign::Middle;
        const kn::Image label = kn::TextRasterizer::Rasterize(
            layout.Layout(FilterEffectName(filter), style, kThumbW, kLabelH), kThumbW, kLabelH, kn::Color::White());
        for (int y = 0; y < kLabelH; ++y)
            for (int x = 0; x < kThumbW; ++x) {
                auto p = label.Pixel(x, y);
                const int v = 24 + (231 * p[3]) / 255;
                sheet.SetPixel(x0 + x, y0 + kThumbH + y, {static_cast<uint8_t>(v), static_cast<uint8_t>(v),
                                                          static_cast<uint8_t>(v), 255});
            }
    }
    const std::string path = std::string(KINORA_BUILD_DIR) + "/filters-contact-sheet.png";
    const std::vector<uint8_t> png = kn::test::EncodePng(sheet);
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(png.data()),
                                                static_cast<std::streamsize>(png.size()));
    std::ifstream check(path, std::ios::binary | std::ios::ate);
    EXPECT_EQ(static_cast<size_t>(check.tellg()), png.size()) << path;
}

}  // namespace
}  // namespace kinora
