#include <GLES3/gl3.h>

#include "engine/log/Log.h"
#include "tests/engine/render/RenderTestFixture.h"

namespace kn::test {
namespace {

constexpr std::array<int, 4> kBlack{0, 0, 0, 255};

TEST_F(RenderTest, StencilMaskLimitsTheContent) {
    renderer_->BeginPass({.clearColor = Color::Black()});
    renderer_->BeginMask();
    renderer_->Draw(ColorQuad(0, 0, 32, 64, Color::White()));  // the left half
    renderer_->BeginMaskedContent();
    renderer_->Draw(ColorQuad(0, 0, 64, 64, {0, 1, 0, 1}));
    renderer_->EndMask();
    renderer_->Draw(ColorQuad(0, 0, 64, 8, {1, 0, 0, 1}));  // unmasked again
    renderer_->EndPass();
    Image image;
    ASSERT_TRUE(renderer_->ReadDefaultTarget(image));
    EXPECT_TRUE(Near(At(image, 16, 32), kGreen));
    EXPECT_TRUE(Near(At(image, 48, 32), kBlack));  // the mask itself draws no colour
    EXPECT_TRUE(Near(At(image, 48, 4), kRed));
}

TEST_F(RenderTest, TransparentTexelsOfAMaskPictureAreOutsideTheMask) {
    // 2×1 mask picture: left texel opaque, right texel transparent.
    const uint8_t maskPixels[] = {255, 255, 255, 255, 255, 255, 255, 0};
    TextureId maskTexture = renderer_->MakeTexture({.width = 2, .height = 1, .pixels = maskPixels,
                                                    .filter = TextureFilter::Nearest});
    Quad mask = ColorQuad(0, 0, 64, 64, Color::White());
    mask.texture = maskTexture;
    renderer_->BeginPass({.clearColor = Color::Black()});
    renderer_->BeginMask();
    renderer_->Draw(mask);
    renderer_->BeginMaskedContent();
    renderer_->Draw(ColorQuad(0, 0, 64, 64, {0, 0, 1, 1}));
    renderer_->EndPass();  // closes the mask too
    Image image;
    ASSERT_TRUE(renderer_->ReadDefaultTarget(image));
    EXPECT_TRUE(Near(At(image, 16, 32), kBlue));
    EXPECT_TRUE(Near(At(image, 48, 32), kBlack));
}

TEST_F(RenderTest, MaskOnATargetWithoutStencilIsReportedAndIgnored) {
    RenderTargetId target = renderer_->MakeRenderTarget({.width = 16, .height = 16, .noDepthStencil = true});
    LogCapture log;
    renderer_->BeginPass({.target = target, .clearColor = Color::Black()});
    renderer_->BeginMask();
    renderer_->BeginMaskedContent();
    renderer_->Draw(ColorQuad(0, 0, 16, 16, {0, 1, 0, 1}));
    renderer_->EndMask();
    renderer_->EndPass();
    EXPECT_TRUE(log.Contains(LogLevel::Error, "render: this pass's target has no stencil buffer; the mask is ignored"));
    Image image;
    ASSERT_TRUE(renderer_->ReadPixels(target, image));
    EXPECT_TRUE(Near(At(image, 8, 8), kGreen));
}

// A render target's stencil is attached only while a mask uses it: what was drawn before the
// mask stays, each mask starts from an empty stencil, and drawing after the mask reaches every
// pixel again, blended over what is there.
TEST_F(RenderTest, MasksOnARenderTargetKeepWhatIsDrawnAroundThem) {
    RenderTargetId target = renderer_->MakeRenderTarget({.width = 64, .height = 64});
    renderer_->BeginPass({.target = target, .clearColor = Color::Black()});
    renderer_->Draw(ColorQuad(0, 0, 64, 64, {0, 0, 1, 1}));  // blue everywhere first
    renderer_->BeginMask();
    renderer_->Draw(ColorQuad(0, 0, 32, 64, Color::White()));  // the left half
    renderer_->BeginMaskedContent();
    renderer_->Draw(ColorQuad(0, 0, 64, 64, {0, 1, 0, 1}));
    renderer_->EndMask();
    renderer_->BeginMask();
    renderer_->Draw(ColorQuad(0, 0, 64, 16, Color::White()));  // the bottom strip only
    renderer_->BeginMaskedContent();
    renderer_->Draw(ColorQuad(0, 0, 64, 64, {1, 0, 0, 1}));
    renderer_->EndMask();
    renderer_->Draw(ColorQuad(0, 48, 64, 16, {1, 1, 1, 0.5f}));  // after the masks: the top strip
    renderer_->EndPass();
    Image image;
    ASSERT_TRUE(renderer_->ReadPixels(target, image));
    EXPECT_TRUE(Near(At(image, 16, 32), kGreen));   // first mask only
    EXPECT_TRUE(Near(At(image, 48, 32), kBlue));    // outside both
    EXPECT_TRUE(Near(At(image, 16, 8), kRed));      // second mask, over the first's content
    EXPECT_TRUE(Near(At(image, 48, 8), kRed));      // second mask, outside the first
    EXPECT_TRUE(Near(At(image, 16, 56), {128, 255, 128, 255}, 3));  // half white over green
    EXPECT_TRUE(Near(At(image, 48, 56), {128, 128, 255, 255}, 3));  // half white over blue

    // The next pass into the same target starts without the last mask's shape.
    renderer_->BeginPass({.target = target, .clearColor = Color::Black()});
    renderer_->Draw(ColorQuad(0, 0, 64, 64, {0, 1, 0, 1}));
    renderer_->EndPass();
    ASSERT_TRUE(renderer_->ReadPixels(target, image));
    EXPECT_TRUE(Near(At(image, 48, 32), kGreen));
    EXPECT_TRUE(Near(At(image, 16, 8), kGreen));
}

// The context's target is drawn through its colour-only framebuffer (so that the rasteriser may
// drop what an opaque quad later covers) and through the one with the stencil only while a mask
// shape is written and its content drawn; both hold the same pixels.
TEST_F(RenderTest, TheDefaultTargetIsDrawnWithItsStencilOnlyWhileAMaskNeedsIt) {
    const GLint colorOnly = static_cast<GLint>(context_->ColorOnlyFramebuffer());
    const GLint withStencil = static_cast<GLint>(context_->DefaultFramebuffer());
    ASSERT_NE(colorOnly, 0);
    ASSERT_NE(colorOnly, withStencil);
    auto bound = [] {
        GLint name = -1;
        glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &name);
        return name;
    };
    for (int round = 0; round < 2; ++round) {  // the second pass must start colour-only again
        SCOPED_TRACE(round);
        renderer_->BeginPass({.clearColor = Color::Black()});
        renderer_->Draw(ColorQuad(0, 0, 64, 64, {0, 0, 1, 1}));  // blue everywhere first
        EXPECT_EQ(bound(), colorOnly);
        renderer_->BeginMask();
        renderer_->Draw(ColorQuad(0, 0, 16, 64, Color::White()));  // the left half, in two shapes
        renderer_->Draw(ColorQuad(16, 0, 16, 64, Color::White()));
        EXPECT_EQ(bound(), withStencil);
        renderer_->BeginMaskedContent();
        renderer_->Draw(ColorQuad(0, 0, 64, 64, {0, 1, 0, 1}));
        EXPECT_EQ(bound(), withStencil);
        renderer_->EndMask();
        EXPECT_EQ(bound(), colorOnly);
        renderer_->BeginMask();  // a shape over the whole target needs no stencil
        renderer_->Draw(ColorQuad(0, 0, 64, 64, Color::White()));
        renderer_->BeginMaskedContent();
        renderer_->Draw(ColorQuad(0, 56, 64, 8, {1, 0, 0, 1}));
        EXPECT_EQ(bound(), colorOnly);
        renderer_->EndMask();
        renderer_->Draw(ColorQuad(0, 0, 64, 8, {1, 1, 1, 0.5f}));  // after the masks: the bottom strip
        renderer_->EndPass();
        Image image;
        ASSERT_TRUE(renderer_->ReadDefaultTarget(image));
        EXPECT_TRUE(Near(At(image, 16, 32), kGreen));  // inside the first mask
        EXPECT_TRUE(Near(At(image, 48, 32), kBlue));   // outside it: what was drawn before stays
        EXPECT_TRUE(Near(At(image, 48, 60), kRed));    // the whole-target mask's content
        EXPECT_TRUE(Near(At(image, 16, 4), {128, 255, 128, 255}, 3));  // half white over green
        EXPECT_TRUE(Near(At(image, 48, 4), {128, 128, 255, 255}, 3));  // half white over blue
    }
}

// A mask whose one shape is an upright rectangle clips with the scissor instead of the
// stencil: the content shows on exactly the pixels it shows on through the stencil (here the
// same rectangle in two shapes, which the stencil takes), whatever the rectangle's edges, on
// both kinds of target, with scaled pictures drawn in rectangles of their own (ink) inside it.
TEST_F(RenderTest, AnUprightRectangleMaskShowsWhatTheStencilShows) {
    struct Case {
        const char* name;
        float x, y, w, h;
        bool scissor;  // clipped with the scissor (else the stencil: ties, no shape drawn)
    };
    const Case cases[] = {
        {"WholePixels", 8, 8, 40, 24, true},
        {"Fractions", 7.3f, 9.8f, 40.45f, 21.1f, true},
        {"NearlyOnPixelCentres", 7.49f, 9.52f, 40.0f, 21.0f, false},
        {"ExactlyOnPixelCentres", 7.5f, 9.5f, 40.0f, 21.0f, false},
        {"PastTheTarget", -20.25f, 30.6f, 200, 200, true},
        {"ThinnerThanAPixel", 20.1f, 4, 0.3f, 50, true},
        {"OutsideTheTarget", 70, 10, 20, 20, false},
    };
    // A mostly transparent picture drawn scaled over the content (ink rectangles inside the mask).
    Image sprite = Image::Blank(64, 64);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) sprite.SetPixel(x, y, x < 6 && y >= 58 ? std::array<uint8_t, 4>{255, 255, 0, 255} : std::array<uint8_t, 4>{0, 0, 0, 0});
    const TextureId ink = renderer_->MakeTextureFrom(sprite);
    const RenderTargetId offscreen = renderer_->MakeRenderTarget({.width = 64, .height = 64});
    // Large enough for the picture to be drawn in ink rectangles (the mask's rectangle cuts them).
    const RenderTargetId large = renderer_->MakeRenderTarget({.width = 320, .height = 320});
    for (RenderTargetId target : {RenderTargetId{}, offscreen, large})
        for (Case c : cases) {
            SCOPED_TRACE(std::string(!target ? "default target, " : target == large ? "large target, " : "render target, ") + c.name);
            const float k = target == large ? 5.0f : 1.0f, side = 64 * k;
            c.x *= k, c.y *= k, c.w *= k, c.h *= k;
            auto draw = [&](bool split) {
                renderer_->BeginPass({.target = target, .clearColor = Color::Black()});
                renderer_->Draw(ColorQuad(0, 0, side, side, {0, 0, 1, 1}));
                renderer_->BeginMask();
                if (split) {
                    renderer_->Draw(ColorQuad(c.x, c.y, c.w * 0.5f, c.h, Color::White()));
                    renderer_->Draw(ColorQuad(c.x + c.w * 0.5f, c.y, c.w * 0.5f, c.h, Color::White()));
                } else {
                    renderer_->Draw(ColorQuad(c.x, c.y, c.w, c.h, Color::White()));
                }
                renderer_->BeginMaskedContent();
                if (!target && !split) {
                    GLint bound = -1;
                    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &bound);
                    EXPECT_EQ(bound == static_cast<GLint>(context_->ColorOnlyFramebuffer()), c.scissor);
                }
                renderer_->Draw(ColorQuad(0, 0, side, side, {0, 1, 0, 1}));
                Quad q;
                q.position = {2 * k, 2 * k};
                q.size = {320 * k, 320 * k};  // the yellow corner (bottom left) lands over 2 … 32 (× k)
                q.texture = ink;
                renderer_->Draw(q);
                renderer_->Draw(ColorQuad(0, 0, side, side, {1, 0, 0, 0.5f}));  // still inside the mask
                renderer_->EndMask();
                renderer_->Draw(ColorQuad(0, 0, side, 4, {1, 1, 1, 0.5f}));  // unmasked again
                renderer_->EndPass();
                Image image;
                EXPECT_TRUE(target ? renderer_->ReadPixels(target, image) : renderer_->ReadDefaultTarget(image));
                return image;
            };
            const Image scissored = draw(false);
            const Image stencilled = draw(true);
            EXPECT_TRUE(scissored.pixels == stencilled.pixels);
        }
    renderer_->DestroyRenderTarget(offscreen);
    renderer_->DestroyRenderTarget(large);
    renderer_->DestroyTexture(ink);
}

// Shapes over the whole target need no stencil; what shows must be the same as with one.
struct MaskShapeCase {
    const char* name;
    std::vector<Quad> shapes;
    bool leftShows, rightShows;  // the content at (16, 32) / at the last column (63, 32)
};

class MaskShapes : public RenderTest, public ::testing::WithParamInterface<MaskShapeCase> {};

TEST_P(MaskShapes, ContentShowsExactlyInsideTheShapes) {
    const MaskShapeCase& c = GetParam();
    // On the context's target (its stencil always bound) and on a render target (its stencil
    // bound only while a mask needs it).
    const RenderTargetId offscreen = renderer_->MakeRenderTarget({.width = 64, .height = 64});
    for (RenderTargetId target : {RenderTargetId{}, offscreen}) {
    SCOPED_TRACE(target ? "render target" : "default target");
    renderer_->BeginPass({.target = target, .clearColor = Color::Black()});
    renderer_->Draw(ColorQuad(0, 56, 8, 8, {1, 1, 0, 1}));  // drawn before any mask: must stay
    // A whole-target mask first, over a strip: the mask under test must not inherit its state.
    renderer_->BeginMask();
    renderer_->Draw(ColorQuad(0, 0, 64, 64, Color::White()));
    renderer_->BeginMaskedContent();
    renderer_->Draw(ColorQuad(0, 8, 64, 8, {0, 0, 1, 1}));
    renderer_->EndMask();
    renderer_->BeginMask();
    for (const Quad& q : c.shapes) renderer_->Draw(q);
    renderer_->BeginMaskedContent();
    renderer_->Draw(ColorQuad(0, 0, 64, 64, {0, 1, 0, 1}));
    renderer_->EndMask();
    renderer_->Draw(ColorQuad(0, 0, 64, 8, {1, 0, 0, 1}));  // unmasked again
    renderer_->EndPass();
    Image image;
    ASSERT_TRUE(target ? renderer_->ReadPixels(target, image) : renderer_->ReadDefaultTarget(image));
    EXPECT_TRUE(Near(At(image, 16, 32), c.leftShows ? kGreen : kBlack));
    EXPECT_TRUE(Near(At(image, 63, 32), c.rightShows ? kGreen : kBlack));
    EXPECT_TRUE(Near(At(image, 63, 4), kRed));
    EXPECT_TRUE(Near(At(image, 40, 12), c.leftShows ? kGreen : kBlue));
    EXPECT_TRUE(Near(At(image, 4, 60), c.leftShows ? kGreen : std::array<int, 4>{255, 255, 0, 255}));
    }
}

Quad Faint(Quad q) {
    q.color.a = 0.001f;  // below the mask's alpha test
    return q;
}

INSTANTIATE_TEST_SUITE_P(
    RenderTest, MaskShapes,
    ::testing::Values(
        MaskShapeCase{"WholeTarget", {ColorQuad(0, 0, 64, 64, Color::White())}, true, true},
        MaskShapeCase{"LargerThanTheTarget", {ColorQuad(-10, -10, 90, 90, Color::White())}, true, true},
        MaskShapeCase{"OneColumnShort", {ColorQuad(0, 0, 63, 64, Color::White())}, true, false},
        MaskShapeCase{"LeftHalfThenWhole", {ColorQuad(0, 0, 32, 64, Color::White()), ColorQuad(0, 0, 64, 64, Color::White())}, true, true},
        MaskShapeCase{"WholeThenLeftHalf", {ColorQuad(0, 0, 64, 64, Color::White()), ColorQuad(0, 0, 32, 64, Color::White())}, true, true},
        MaskShapeCase{"WholeButBelowTheAlphaTest", {Faint(ColorQuad(0, 0, 64, 64, Color::White()))}, false, false},
        MaskShapeCase{"NoShape", {}, false, false}),
    [](const ::testing::TestParamInfo<MaskShapeCase>& shape) { return std::string(shape.param.name); });

struct FillCase {
    const char* name;
    FillMethod method;
    int origin;
    bool clockwise;
    float amount;
    std::vector<std::pair<int, int>> filled;  // (x, y up) inside a 64×64 quad at the origin
    std::vector<std::pair<int, int>> empty;
};

void PrintTo(const FillCase& c, std::ostream* os) { *os << c.name; }

class FillTest : public RenderTest, public ::testing::WithParamInterface<FillCase> {};

TEST_P(FillTest, ShowsOnlyTheFilledPart) {
    const FillCase& c = GetParam();
    Quad q = ColorQuad(0, 0, 64, 64, {1, 0, 0, 1});
    q.fill = c.method;
    q.fillOrigin = c.origin;
    q.fillClockwise = c.clockwise;
    q.fillAmount = c.amount;
    renderer_->BeginPass({.clearColor = Color::Black()});
    renderer_->Draw(q);
    renderer_->EndPass();
    Image image;
    ASSERT_TRUE(renderer_->ReadDefaultTarget(image));
    for (auto [x, y] : c.filled) EXPECT_TRUE(Near(At(image, x, y), kRed)) << "at " << x << "," << y;
    for (auto [x, y] : c.empty) EXPECT_TRUE(Near(At(image, x, y), kBlack)) << "at " << x << "," << y;
}

INSTANTIATE_TEST_SUITE_P(
    Methods, FillTest,
    ::testing::Values(
        FillCase{"HorizontalFromLeft", FillMethod::Horizontal, 0, true, 0.5f, {{2, 32}, {30, 32}}, {{34, 32}, {62, 32}}},
        FillCase{"HorizontalFromRight", FillMethod::Horizontal, 1, true, 0.25f, {{50, 10}, {62, 60}}, {{46, 10}, {2, 60}}},
        FillCase{"VerticalFromBottom", FillMethod::Vertical, 0, true, 0.75f, {{32, 2}, {32, 46}}, {{32, 50}, {32, 62}}},
        FillCase{"VerticalFromTop", FillMethod::Vertical, 1, true, 0.25f, {{32, 50}, {2, 62}}, {{32, 46}, {32, 2}}},
        FillCase{"Empty", FillMethod::Horizontal, 0, true, 0.0f, {}, {{1, 1}, {32, 32}, {62, 62}}},
        // Radial from the top, clockwise: a quarter is the top-right quadrant.
        FillCase{"RadialQuarterClockwise", FillMethod::Radial360, 2, true, 0.25f,
                 {{40, 60}, {60, 40}, {48, 48}}, {{24, 48}, {48, 16}, {16, 16}}},
        FillCase{"RadialQuarterCounterClockwise", FillMethod::Radial360, 2, false, 0.25f,
                 {{24, 60}, {4, 40}}, {{40, 60}, {16, 16}}},
        // From the bottom, clockwise, three eighths: the bottom-left quadrant and the lower left-top octant.
        FillCase{"RadialThreeEighths", FillMethod::Radial360, 0, true, 0.375f,
                 {{16, 16}, {4, 40}}, {{16, 60}, {48, 16}, {48, 48}}},
        FillCase{"RadialFull", FillMethod::Radial360, 1, true, 1.0f, {{2, 2}, {62, 62}, {2, 62}, {62, 2}, {62, 32}}, {}}),
    [](const ::testing::TestParamInfo<FillCase>& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace kn::test
