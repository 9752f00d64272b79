// A program whose coverage the CPU knows (Renderer::SetCoverage) is drawn only where it shows
// and without blending where its coverage is full: the pixels must be exactly those of the same
// program drawn whole, over a target that holds something, however the quad is placed, tinted,
// masked or turned, on either kind of target. The program here covers fully left of `edgeX`
// and below `edgeY`, half left of `edgeX` above it, and not at all right of `edgeX` (quads'
// coordinates, y up); its function says so cell by cell.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "tests/engine/render/RenderTestFixture.h"

namespace kn::test {
namespace {

constexpr const char* kHalfPlanes = R"(#version 300 es
precision highp float;
uniform sampler2D kn_MainTex;
uniform vec4 kn_View;
uniform float edgeX;
uniform float edgeY;
in vec2 v_uv;
in vec4 v_color;
out vec4 color;
void main() {
    vec2 p = gl_FragCoord.xy;
    if (kn_View.y < 0.0) p.y = 2.0 / abs(kn_View.y) - p.y;  // top-row-first targets
    float coverage = p.x < edgeX ? (p.y < edgeY ? 1.0 : 0.5) : 0.0;
    vec4 c = texture(kn_MainTex, v_uv) * v_color;
    c.a *= coverage;
    color = c;
}
)";

bool HalfPlanes(const Renderer& renderer, MaterialId material, CoverageGrid& grid) {
    const float edgeX = renderer.GetFloat(material, "edgeX"), edgeY = renderer.GetFloat(material, "edgeY");
    for (int row = grid.r0; row < grid.r1; ++row)
        for (int column = grid.c0; column < grid.c1; ++column) {
            float x0, y0, x1, y1;
            grid.Bounds(column, row, x0, y0, x1, y1);
            Coverage c = Coverage::Partial;
            if (x0 >= edgeX) c = Coverage::None;
            else if (x1 <= edgeX && y1 <= edgeY) c = Coverage::Full;
            grid.At(column, row) = c;
        }
    return true;
}
bool NotKnown(const Renderer&, MaterialId, CoverageGrid&) { return false; }
// Says full everywhere, whatever the program does: shows whether full parts are blended.
bool AllFull(const Renderer&, MaterialId, CoverageGrid& grid) {
    for (int row = grid.r0; row < grid.r1; ++row)
        for (int column = grid.c0; column < grid.c1; ++column) grid.At(column, row) = Coverage::Full;
    return true;
}

constexpr int kTarget = 256;

std::vector<uint8_t> Picture(int size, bool holes) {
    std::vector<uint8_t> p(static_cast<size_t>(size) * static_cast<size_t>(size) * 4);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            uint8_t* t = &p[(static_cast<size_t>(y) * static_cast<size_t>(size) + static_cast<size_t>(x)) * 4];
            t[0] = static_cast<uint8_t>(x * 255 / size), t[1] = static_cast<uint8_t>(y * 255 / size), t[2] = 200;
            t[3] = holes && (x / 8 + y / 8) % 3 == 0 ? 0 : 255;
        }
    return p;
}
std::vector<uint8_t> Ground() {
    std::vector<uint8_t> ground(kTarget * kTarget * 4);
    for (size_t i = 0; i < ground.size(); ++i) ground[i] = i % 4 == 3 ? 255 : static_cast<uint8_t>((i * 37) % 251);
    return ground;
}

enum class Calls { Any, None, One, Several };

struct CoverageCase {
    const char* name;
    float x, y, w, h;
    float edgeX, edgeY;
    bool renderTarget = true;
    float rotation = 0;
    float alpha = 1;  // of the tint
    bool holes = false;  // transparent texels in the picture
    bool masked = false;  // drawn as a mask's content (a shape smaller than the target)
    CoverageFunction function = HalfPlanes;
    bool opaqueWhereFull = true;
    Calls calls = Calls::Several;
    bool stencilShape = false;  // masked: the shape in two halves, so that the stencil takes it
};

class CoveredQuads : public RenderTest, public ::testing::WithParamInterface<CoverageCase> {};

TEST_P(CoveredQuads, DrawTheSamePixelsAsTheWholeQuad) {
    const CoverageCase& c = GetParam();
    ASSERT_TRUE(context_->Resize(kTarget, kTarget));
    const std::vector<uint8_t> pixels = Picture(kTarget, c.holes), ground = Ground();
    TextureId picture = renderer_->MakeTexture({.width = kTarget, .height = kTarget, .pixels = pixels.data()});
    TextureId under = renderer_->MakeTexture({.width = kTarget, .height = kTarget, .pixels = ground.data()});
    RenderTargetId target = c.renderTarget ? renderer_->MakeRenderTarget({.width = kTarget, .height = kTarget})
                                           : RenderTargetId{};
    const ShaderId whole = renderer_->MakeShader({.fragmentSource = kHalfPlanes});
    const ShaderId covered = renderer_->MakeShader({.fragmentSource = kHalfPlanes});
    renderer_->SetCoverage(covered, c.function, c.opaqueWhereFull);
    auto draw = [&](ShaderId shader, int& calls) {
        const MaterialId m = renderer_->MakeMaterial({.shader = shader});
        renderer_->SetFloat(m, "edgeX", c.edgeX);
        renderer_->SetFloat(m, "edgeY", c.edgeY);
        Quad back = ColorQuad(0, 0, kTarget, kTarget, Color::White());
        back.texture = under;
        renderer_->BeginPass({.target = target});
        renderer_->Draw(back);
        renderer_->EndPass();
        const int before = renderer_->DrawCalls();
        renderer_->BeginPass({.target = target, .keepContents = true});
        int shapeCalls = 0;  // a rectangle alone clips with the scissor: no draw of its own
        if (c.masked) {
            const int beforeShape = renderer_->DrawCalls();
            renderer_->BeginMask();
            if (c.stencilShape) {
                renderer_->Draw(ColorQuad(30, 20, 90, 200, Color::White()));
                renderer_->Draw(ColorQuad(120, 20, 90, 200, Color::White()));
            } else {
                renderer_->Draw(ColorQuad(30, 20, 180, 200, Color::White()));
            }
            renderer_->BeginMaskedContent();
            shapeCalls = renderer_->DrawCalls() - beforeShape;
        }
        Quad q = ColorQuad(c.x, c.y, c.w, c.h, {1, 1, 1, c.alpha});
        q.texture = picture;
        q.material = m;
        q.rotation = c.rotation;  // about the quad's corner at (x, y)
        renderer_->Draw(q);
        if (c.masked) renderer_->EndMask();
        renderer_->EndPass();
        calls = renderer_->DrawCalls() - before - shapeCalls;
        renderer_->BeginPass({.target = target, .keepContents = true});
        renderer_->Draw(ColorQuad(40, 40, 30, 30, {0.2f, 0.9f, 0.4f, 0.5f}));  // drawn unclipped after it
        renderer_->EndPass();
        Image image;
        EXPECT_TRUE(c.renderTarget ? renderer_->ReadPixels(target, image) : renderer_->ReadDefaultTarget(image));
        renderer_->DestroyMaterial(m);
        return image;
    };
    int wholeCalls = 0, coveredCalls = 0;
    const Image expected = draw(whole, wholeCalls), actual = draw(covered, coveredCalls);
    EXPECT_EQ(wholeCalls, 1);
    switch (c.calls) {
    case Calls::None: EXPECT_EQ(coveredCalls, 0); break;
    case Calls::One: EXPECT_EQ(coveredCalls, 1); break;
    case Calls::Several: EXPECT_GT(coveredCalls, 1); break;
    case Calls::Any: break;
    }
    ASSERT_EQ(expected.pixels.size(), actual.pixels.size());
    int differ = 0;
    for (size_t i = 0; i < expected.pixels.size(); ++i) differ += expected.pixels[i] != actual.pixels[i];
    EXPECT_EQ(differ, 0);
    // The quad did land (not a test of two empty draws), unless nothing of it shows.
    int changed = 0;
    for (size_t i = 0; i < expected.pixels.size(); ++i) changed += expected.pixels[i] != ground[i];
    EXPECT_GT(changed, c.calls == Calls::None ? 0 : 30 * 30 * 3);
    ASSERT_TRUE(context_->Resize(64, 64));
}

INSTANTIATE_TEST_SUITE_P(
    RenderTest, CoveredQuads,
    ::testing::Values(
        CoverageCase{"WholeTarget", 0, 0, 256, 256, 150, 100},
        CoverageCase{"OnTheDefaultTarget", 0, 0, 256, 256, 150, 100, false},
        CoverageCase{"EdgesBetweenCells", 0, 0, 256, 256, 137.5f, 91.25f},
        CoverageCase{"EdgesOnTiles", 0, 0, 256, 256, 128, 64, false},
        CoverageCase{"NothingShows", 0, 0, 256, 256, 0, 256, true, 0, 1, false, false, HalfPlanes, true, Calls::None},
        CoverageCase{"AllFull", 0, 0, 256, 256, 300, 300, true, 0, 1, false, false, HalfPlanes, true, Calls::One},
        CoverageCase{"AllFullOnTheDefaultTarget", 0, 0, 256, 256, 300, 300, false, 0, 1, false, false, HalfPlanes, true, Calls::One},
        CoverageCase{"SmallerAndBetweenPixels", 30.4f, 17.7f, 170.2f, 190.9f, 160, 120},
        CoverageCase{"PartlyOffTheTarget", -60, 80, 300, 260, 170, 200, false},
        CoverageCase{"Turned", 60, 10, 190, 190, 140, 110, true, 30},
        CoverageCase{"SeeThroughTint", 0, 0, 256, 256, 150, 100, true, 0, 0.6f},
        CoverageCase{"TransparentTexels", 0, 0, 256, 256, 150, 100, false, 0, 1, true},
        CoverageCase{"MaskContent", 0, 0, 256, 256, 150, 100, true, 0, 1, false, true},
        CoverageCase{"MaskContentOnTheDefaultTarget", 0, 0, 256, 256, 150, 100, false, 0, 1, false, true},
        CoverageCase{"StencilMaskContent", 0, 0, 256, 256, 150, 100, true, 0, 1, false, true, HalfPlanes, true, Calls::Several, true},
        CoverageCase{"StencilMaskContentOnTheDefaultTarget", 0, 0, 256, 256, 150, 100, false, 0, 1, false, true, HalfPlanes, true, Calls::Several, true},
        CoverageCase{"FullPartsBlendedWhenNotOpaqueThere", 0, 0, 256, 256, 150, 100, true, 0, 1, false, false, HalfPlanes, false},
        CoverageCase{"NotKnown", 0, 0, 256, 256, 150, 100, true, 0, 1, false, false, NotKnown, true, Calls::One}),
    [](const ::testing::TestParamInfo<CoverageCase>& c) { return std::string(c.param.name); });

// Where its function says the coverage is full, an opaque picture's quad replaces what is under
// it (drawn without blending), unless the program is not said to be opaque there; the function
// here says full where the program covers by half, so the two show apart.
TEST_F(RenderTest, WhereTheCoverageIsFullTheQuadReplacesWhatIsUnderIt) {
    const std::vector<uint8_t> pixels = Picture(64, false);
    TextureId picture = renderer_->MakeTexture({.width = 64, .height = 64, .pixels = pixels.data()});
    RenderTargetId target = renderer_->MakeRenderTarget({.width = 64, .height = 64});
    for (bool opaqueWhereFull : {true, false}) {
        SCOPED_TRACE(opaqueWhereFull ? "opaque where full" : "not opaque there");
        const ShaderId shader = renderer_->MakeShader({.fragmentSource = kHalfPlanes});
        renderer_->SetCoverage(shader, AllFull, opaqueWhereFull);
        const MaterialId m = renderer_->MakeMaterial({.shader = shader});
        renderer_->SetFloat(m, "edgeX", 100);  // covers by half everywhere on the 64 x 64 target
        renderer_->SetFloat(m, "edgeY", 0);
        renderer_->BeginPass({.target = target, .clearColor = {0, 0, 1, 1}});
        Quad q = ColorQuad(0, 0, 64, 64, Color::White());
        q.texture = picture;
        q.material = m;
        renderer_->Draw(q);
        renderer_->EndPass();
        Image image;
        ASSERT_TRUE(renderer_->ReadPixels(target, image));
        const auto p = image.Pixel(32, 10);  // texel (32, 10): red 127, green 39, blue 200
        if (opaqueWhereFull) {
            EXPECT_TRUE(Near(p, {127, 39, 200, 128}, 1));  // the program's colour, its alpha as it is
        } else {
            EXPECT_TRUE(Near(p, {64, 20, 228, 255}, 2));  // half over the blue
        }
    }
}

// A quad with a transparent tint is left out when its program's alpha is the tint's times its
// own (pointwise, kept opaque, or of a known coverage: a fade's first frame, a group faded out);
// a program that declares nothing may ignore the tint and is still drawn.
TEST_F(RenderTest, TransparentQuadsOfProgramsThatKeepTheTintsAlphaAreLeftOut) {
    constexpr const char* kIgnoresTint = R"(#version 300 es
precision mediump float;
uniform sampler2D kn_MainTex;
in vec2 v_uv;
out vec4 color;
void main() { color = vec4(texture(kn_MainTex, v_uv).rgb, 1.0); }
)";
    const std::vector<uint8_t> pixels = Picture(64, false);
    TextureId picture = renderer_->MakeTexture({.width = 64, .height = 64, .pixels = pixels.data()});
    RenderTargetId target = renderer_->MakeRenderTarget({.width = 64, .height = 64});
    const ShaderId covered = renderer_->MakeShader({.fragmentSource = kHalfPlanes});
    renderer_->SetCoverage(covered, HalfPlanes, true);
    struct Case {
        const char* name;
        ShaderId shader;
        bool drawn;
    };
    for (const Case& c : {Case{"pointwise", renderer_->MakeShader({.fragmentSource = kIgnoresTint, .pointwise = true}), false},
                          Case{"kept opaque", renderer_->MakeShader({.fragmentSource = kIgnoresTint, .keepsOpaque = true}), false},
                          Case{"known coverage", covered, false},
                          Case{"undeclared", renderer_->MakeShader({.fragmentSource = kIgnoresTint}), true}}) {
        SCOPED_TRACE(c.name);
        const MaterialId m = renderer_->MakeMaterial({.shader = c.shader});
        renderer_->SetFloat(m, "edgeX", 100);
        renderer_->SetFloat(m, "edgeY", 100);
        renderer_->BeginPass({.target = target, .clearColor = {0, 0, 1, 1}});
        Quad q = ColorQuad(0, 0, 64, 64, {1, 1, 1, 0});
        q.texture = picture;
        q.material = m;
        EXPECT_EQ(renderer_->Draw(q), c.drawn);
        renderer_->EndPass();
        Image image;
        ASSERT_TRUE(renderer_->ReadPixels(target, image));
        // The undeclared program ignores the tint: the picture shows (texel (32, 10)).
        EXPECT_TRUE(Near(image.Pixel(32, 10), c.drawn ? std::array<int, 4>{127, 39, 200, 255} : kBlue, 1));
        renderer_->DestroyMaterial(m);
    }
}

}  // namespace
}  // namespace kn::test
