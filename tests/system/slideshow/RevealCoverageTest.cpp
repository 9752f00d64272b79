// The reveal program's coverage as the system knows it on the CPU (RevealCoverage) must agree
// with the program pixel for pixel: every shape it knows, both ways, from before the start to
// the end, alone and composed with a filter, on targets of both row orders and of both
// orientations, draws exactly the pixels of the same program drawn whole over a picture that
// differs from it everywhere; and the coverage is really used (some frames of every shape are
// not drawn whole; the circle and the heart part way through in several parts).
#include <string>
#include <vector>

#include "engine/render/ShaderCache.h"
#include "system/effects/FilterMaterials.h"
#include "system/slideshow/RevealCoverage.h"
#include "system/slideshow/TransitionFolder.h"
#include "tests/engine/render/RenderTestFixture.h"

namespace kinora::test {
namespace {

using kn::test::RenderTest;

struct Reveal {
    int shape;
    float angle, softness;
    float count = 0;
};
// The shapes RevealCoverage knows, with the catalogue's edges and counts (and sweeps and bands
// at odd angles and counts).
const Reveal kKnown[] = {{0, 0, 0.002f},       {0, 135, 0.12f},  {0, 270, 0.3f},      {0, 200, 0.004f},
                         {1, 0, 0.008f},       {2, 0, 0.004f},   {3, 0, 0.004f},      {4, 0, 0.004f},
                         {5, 270, 0.003f, 10}, {5, 30, 0.01f, 7}, {6, 0, 0.003f, 8},  {6, 300, 0.02f, 5},
                         {8, 0, 0.006f},       {9, 0, 0.006f},   {10, 0, 0.004f},     {11, 0, 0.004f},     {12, 0, 0.004f},
                         {14, 0, 0.02f},       {14, 110, 0.02f}, {15, 0, 0.0f}};

kn::Image Gradient(int w, int h, bool inverse) {
    kn::Image image = kn::Image::Blank(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const auto r = static_cast<uint8_t>(40 + x * 170 / w), g = static_cast<uint8_t>(30 + y * 180 / h);
            if (inverse) image.SetPixel(x, y, {static_cast<uint8_t>(255 - r), static_cast<uint8_t>(255 - g), 10, 255});
            else image.SetPixel(x, y, {r, g, 230, 255});
        }
    return image;
}

class RevealCoverageTest : public RenderTest {
protected:
    std::string Program() const { return TransitionFolder() + "/programs/reveal.frag"; }
};

TEST_F(RevealCoverageTest, KnownShapesDrawExactlyAsTheWholeProgram) {
    kn::ShaderCache whole(*renderer_), covered(*renderer_);
    RevealCoverage::Define(covered);
    const std::string stage = FilterMaterials::ProgramPath(FilterEffect::vintage);
    struct Target {
        const char* name;
        int w, h;
        bool renderTarget;
        bool composed;
    };
    for (const Target& t : {Target{"portrait render target", 180, 320, true, false},
                            Target{"portrait default target", 180, 320, false, false},
                            Target{"landscape render target", 320, 180, true, false},
                            Target{"portrait, composed with vintage", 180, 320, true, true}}) {
        SCOPED_TRACE(t.name);
        ASSERT_TRUE(context_->Resize(t.w, t.h));
        const kn::TextureId front = renderer_->MakeTextureFrom(Gradient(t.w, t.h, false));
        const kn::TextureId back = renderer_->MakeTextureFrom(Gradient(t.w, t.h, true));
        const kn::RenderTargetId target =
            t.renderTarget ? renderer_->MakeRenderTarget({.width = t.w, .height = t.h}) : kn::RenderTargetId{};
        const kn::MaterialId a = t.composed ? whole.MakeComposedMaterial(Program(), stage) : whole.MakeMaterial(Program());
        const kn::MaterialId b = t.composed ? covered.MakeComposedMaterial(Program(), stage) : covered.MakeMaterial(Program());
        ASSERT_TRUE(a);
        ASSERT_TRUE(b);
        int split = 0, cases = 0;
        for (const Reveal& r : kKnown)
            for (float invert : {0.0f, 1.0f}) {
                bool used = false;
                for (float progress : {-0.1f, 0.0f, 0.04f, 0.35f, 0.6f, 0.8f, 1.0f}) {
                    SCOPED_TRACE("shape " + std::to_string(r.shape) + " at " + std::to_string(r.angle) + " degrees, invert " +
                                 std::to_string(invert) + ", progress " + std::to_string(progress));
                    int calls = 0, parted = 0;
                    auto draw = [&](kn::MaterialId m) {
                        for (auto [name, value] : {std::pair{"shape", static_cast<float>(r.shape)}, {"invert", invert},
                                                   {"progress", progress}, {"softness", r.softness}, {"count", r.count},
                                                   {"angle", r.angle}, {"_ColorFilters_Fade_1", 0.2f}})
                            renderer_->SetFloat(m, name, value);
                        renderer_->BeginPass({.target = target});
                        kn::Quad q = kn::test::ColorQuad(0, 0, static_cast<float>(t.w), static_cast<float>(t.h), kn::Color::White());
                        q.texture = back;
                        renderer_->Draw(q);
                        const int before = renderer_->DrawCalls(), coveredBefore = renderer_->CoveredQuads();
                        q.texture = front;
                        q.material = m;
                        renderer_->Draw(q);
                        renderer_->EndPass();
                        calls = renderer_->DrawCalls() - before;
                        parted = renderer_->CoveredQuads() - coveredBefore;
                        kn::Image image;
                        EXPECT_TRUE(t.renderTarget ? renderer_->ReadPixels(target, image) : renderer_->ReadDefaultTarget(image));
                        return image;
                    };
                    const kn::Image expected = draw(a), actual = draw(b);
                    ASSERT_EQ(expected.pixels.size(), actual.pixels.size());
                    int differ = 0;
                    for (size_t i = 0; i < expected.pixels.size(); ++i) differ += expected.pixels[i] != actual.pixels[i];
                    EXPECT_EQ(differ, 0);
                    ++cases;
                    used = used || parted > 0;
                    // The back picture's flush counts as one draw.
                    if (progress == 0.35f && (r.shape == 1 || r.shape == 8)) {
                        EXPECT_GT(calls, 2);
                    }
                }
                split += used ? 1 : 0;
            }
        EXPECT_GT(cases, 0);
        EXPECT_EQ(split, static_cast<int>(std::size(kKnown)) * 2);  // every shape, both ways
        renderer_->DestroyMaterial(a);
        renderer_->DestroyMaterial(b);
        renderer_->DestroyRenderTarget(target);
        renderer_->DestroyTexture(front);
        renderer_->DestroyTexture(back);
    }
    ASSERT_TRUE(context_->Resize(64, 64));
}

// At the very start (progress 0) a growing shape has no size yet: nothing of the incoming
// picture shows (no picture-wide blend for its first frame), as at a small progress outside the
// shape's small middle.
TEST_F(RevealCoverageTest, AGrowingShapeShowsNothingBeforeItStarts) {
    kn::ShaderCache shaders(*renderer_);
    const kn::MaterialId reveal = shaders.MakeMaterial(Program());
    ASSERT_TRUE(reveal);
    const kn::TextureId white = renderer_->MakeTextureFrom(Gradient(90, 160, false));
    const kn::RenderTargetId target = renderer_->MakeRenderTarget({.width = 90, .height = 160});
    for (auto [name, shape] : {std::pair{"heart", 8.0f}, {"star", 9.0f}})
        for (float progress : {0.0f, 0.02f}) {
            SCOPED_TRACE(std::string(name) + " at progress " + std::to_string(progress));
            for (auto [uniform, value] :
                 {std::pair{"shape", shape}, {"invert", 0.0f}, {"progress", progress}, {"softness", 0.006f}})
                renderer_->SetFloat(reveal, uniform, value);
            renderer_->BeginPass({.target = target, .clearColor = kn::Color::Black()});
            kn::Quad q = kn::test::ColorQuad(0, 0, 90, 160, kn::Color::White());
            q.texture = white;
            q.material = reveal;
            renderer_->Draw(q);
            renderer_->EndPass();
            kn::Image image;
            ASSERT_TRUE(renderer_->ReadPixels(target, image));
            int shown = 0;
            for (int y = 0; y < 160; ++y)
                for (int x = 0; x < 90; ++x)
                    shown += image.Pixel(x, y)[2] > 0 && (std::abs(x - 45) > 8 || std::abs(y - 80) > 8);
            EXPECT_EQ(shown, 0);
        }
    renderer_->DestroyRenderTarget(target);
    renderer_->DestroyTexture(white);
}

}  // namespace
}  // namespace kinora::test
