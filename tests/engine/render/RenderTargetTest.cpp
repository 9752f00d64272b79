/*
 * Draws plain coloured and textured quads into render targets and the default target, reads the
 * pixels back and compares chosen ones with expected colours. A test begins a pass with a clear
 * colour, draws, ends the pass and then reads; the renderer and the context come from the fixture.
 * Positions in a pass count y upwards, and so does At(), whereas Image::Pixel() counts rows from
 * the top, so the same place has a different y in each. The parameterised part checks that a pass
 * shows its clear colour wherever its drawing leaves it visible, whatever comes first in it.
 */
#include "engine/log/Log.h"
#include "tests/engine/render/RenderTestFixture.h"

namespace kn::test {
namespace {

// The target's id and its texture's native handle must both survive a resize, so that whoever
// holds either need not fetch it again.
TEST_F(RenderTest, RenderTargetResizesKeepingItsNativeHandle) {
    RenderTargetId target = renderer_->MakeRenderTarget({.width = 32, .height = 32, .label = "camera"});
    ASSERT_EQ(renderer_->State(target), ResourceState::Valid);
    const uint32_t handle = renderer_->NativeHandle(renderer_->TargetTexture(target));
    // A handle of 0 before and after would let the comparison below pass without showing anything.
    ASSERT_NE(handle, 0u);

    // Width and height differ from each other and from the old 32x32, so swapped or stale sizes
    // would show in the checks below.
    ASSERT_TRUE(renderer_->ResizeRenderTarget(target, 96, 24));
    EXPECT_EQ(renderer_->TargetSize(target), (Vec2{96, 24}));
    EXPECT_EQ(renderer_->TextureSize(renderer_->TargetTexture(target)), (Vec2{96, 24}));
    EXPECT_EQ(renderer_->NativeHandle(renderer_->TargetTexture(target)), handle);

    renderer_->BeginPass({.target = target, .clearColor = {0, 0, 1, 1}});
    renderer_->Draw(ColorQuad(80, 16, 16, 8, {1, 0, 0, 1}));  // the top-right corner
    renderer_->EndPass();
    Image image;
    ASSERT_TRUE(renderer_->ReadPixels(target, image));
    ASSERT_EQ(image.width, 96);
    ASSERT_EQ(image.height, 24);
    // The quad spans x 80 to 96 and y 16 to 24, which in a target 24 high is columns 80 to 95 of
    // rows 0 to 7. Column 79 and row 8 are therefore the first pixels outside it and must keep the
    // clear colour.
    EXPECT_TRUE(Near(image.Pixel(95, 0), kRed));
    EXPECT_TRUE(Near(image.Pixel(79, 0), kBlue));
    EXPECT_TRUE(Near(image.Pixel(95, 8), kBlue));
}

// Catches a vertical flip between drawing into a target and sampling it: the two halves differ in
// colour, so an upside-down picture would swap red and blue.
TEST_F(RenderTest, RenderedTargetSamplesUprightInAnotherPass) {
    // Draw a red top half into a target, then show the target's texture full screen.
    RenderTargetId target = renderer_->MakeRenderTarget({.width = 16, .height = 16});
    renderer_->BeginPass({.target = target, .clearColor = {0, 0, 1, 1}});
    renderer_->Draw(ColorQuad(0, 8, 16, 8, {1, 0, 0, 1}));
    renderer_->EndPass();
    Quad q = ColorQuad(0, 0, 64, 64, Color::White());
    q.texture = renderer_->TargetTexture(target);
    renderer_->BeginPass();
    renderer_->Draw(q);
    renderer_->EndPass();
    Image image;
    ASSERT_TRUE(renderer_->ReadDefaultTarget(image));
    // y = 56 of 64 lies in the upper half, where the red went; y = 8 lies in the lower one, which
    // shows the target's clear colour.
    EXPECT_TRUE(Near(At(image, 32, 56), kRed));
    EXPECT_TRUE(Near(At(image, 32, 8), kBlue));
    Image direct;
    ASSERT_TRUE(renderer_->ReadPixels(renderer_->TargetTexture(target), direct));
    EXPECT_TRUE(Near(direct.Pixel(8, 2), kRed));  // top row first
}

// The read-back takes its size from the resized default target, and a size with a zero side is
// refused with false and a logged error.
TEST_F(RenderTest, DefaultTargetResizeChangesTheReadBack) {
    ASSERT_TRUE(context_->Resize(40, 20));
    renderer_->BeginPass({.clearColor = {0, 1, 0, 1}});
    renderer_->Draw(ColorQuad(30, 0, 10, 10, {1, 0, 0, 1}));
    renderer_->EndPass();
    Image image;
    ASSERT_TRUE(renderer_->ReadDefaultTarget(image));
    ASSERT_EQ(image.width, 40);
    ASSERT_EQ(image.height, 20);
    // The quad sits at the bottom right, x 30 to 40 and y 0 to 10, so it lands in the last rows of
    // the image: row 19 is red and row 0 still green.
    EXPECT_TRUE(Near(image.Pixel(39, 19), kRed));
    EXPECT_TRUE(Near(image.Pixel(39, 0), kGreen));
    LogCapture log;
    EXPECT_FALSE(context_->Resize(0, 10));
    EXPECT_TRUE(log.ContainsPrefix(LogLevel::Error, "render: default target size 0x10"));
}

// The second pass covers just the left half. The blue on the right can come from nowhere but the
// first pass, which draws nothing and still has to clear.
TEST_F(RenderTest, TargetKeepsContentsWhenAsked) {
    RenderTargetId target = renderer_->MakeRenderTarget({.width = 8, .height = 8});
    renderer_->BeginPass({.target = target, .clearColor = {0, 0, 1, 1}});
    renderer_->EndPass();
    renderer_->BeginPass({.target = target, .keepContents = true});
    renderer_->Draw(ColorQuad(0, 0, 4, 8, {1, 0, 0, 1}));
    renderer_->EndPass();
    Image image;
    ASSERT_TRUE(renderer_->ReadPixels(target, image));
    EXPECT_TRUE(Near(image.Pixel(1, 4), kRed));
    EXPECT_TRUE(Near(image.Pixel(6, 4), kBlue));
}

// Destroying a target also invalidates the texture id obtained from it. A pass begun with the
// stale id logs an error and goes to the default target, clear colour included.
TEST_F(RenderTest, DestroyedTargetIsGoneAndPassFallsBackToDefault) {
    RenderTargetId target = renderer_->MakeRenderTarget({.width = 8, .height = 8});
    TextureId texture = renderer_->TargetTexture(target);
    renderer_->DestroyRenderTarget(target);
    EXPECT_EQ(renderer_->State(target), ResourceState::Invalid);
    EXPECT_EQ(renderer_->State(texture), ResourceState::Invalid);
    LogCapture log;
    renderer_->BeginPass({.target = target, .clearColor = {0, 1, 0, 1}});
    renderer_->EndPass();
    EXPECT_TRUE(log.ContainsPrefix(LogLevel::Error, "render: pass into a render target that is not valid"));
    Image image;
    ASSERT_TRUE(renderer_->ReadDefaultTarget(image));
    EXPECT_TRUE(Near(image.Pixel(0, 0), kGreen));
}

// A pass's clear is left out when its first quad replaces every pixel; whatever the first
// thing in the pass is, nothing of the previous frame may show through.
struct ClearCase {
    // Becomes the last part of the test's name, so it must be unique in the list and made of
    // letters, digits or underscores.
    const char* name;
    int first;  // what the pass does first, see Run
    std::array<int, 4> centre, corner, edge;  // at (8, 8), at (1, 1) and in the last column
};

class PassClear : public RenderTest, public ::testing::WithParamInterface<ClearCase> {};

// Runs two frames on one target: the first clears to magenta, the second clears to blue and does
// what the case says. No case expects magenta, so a clear wrongly left out shows up as red where
// none belongs.
TEST_P(PassClear, NothingOfThePreviousFrameShows) {
    const ClearCase& c = GetParam();
    // 2×2 picture: opaque green except the bottom-left texel, which is transparent.
    const uint8_t holed[] = {0, 255, 0, 255, 0, 255, 0, 255, 0, 255, 0, 0, 0, 255, 0, 255};
    const uint8_t green[] = {0, 255, 0, 255};
    const TextureId opaque = renderer_->MakeTexture({.width = 1, .height = 1, .pixels = green});
    // Nearest keeps the four texels as hard 8x8 blocks. The pixel at (8, 8) is just right of and
    // above the middle, so linear filtering would mix the transparent texel into it and the centre
    // would not be plain green.
    const TextureId withHole = renderer_->MakeTexture({.width = 2, .height = 2, .pixels = holed,
                                                       .filter = TextureFilter::Nearest});
    // Pointwise, so that it draws an opaque picture without blending; but it leaves out the
    // bottom-left quarter.
    const ShaderId discarding = renderer_->MakeShader({.fragmentSource = R"(#version 300 es
precision mediump float;
uniform sampler2D kn_MainTex;
in vec2 v_uv;
in vec4 v_color;
out vec4 color;
void main() {
    if (v_uv.x < 0.5 && v_uv.y > 0.5) discard;
    color = texture(kn_MainTex, v_uv) * v_color;
}
)", .pointwise = true});
    const MaterialId material = renderer_->MakeMaterial({.shader = discarding});
    const RenderTargetId target = renderer_->MakeRenderTarget({.width = 16, .height = 16});
    Image image;
    for (int frame = 0; frame < 2; ++frame) {  // the first frame leaves magenta behind
        renderer_->BeginPass({.target = target, .clearColor = frame == 0 ? Color{1, 0, 1, 1} : Color{0, 0, 1, 1}});
        if (frame == 1) {
            Quad whole = ColorQuad(0, 0, 16, 16, Color::White());
            switch (c.first) {
                case 0: break;  // nothing drawn
                case 1: whole.texture = opaque; renderer_->Draw(whole); break;
                // The picture is opaque but the tint is not, so the clear still matters: half
                // green over blue gives (0, 128, 128), while over leftover magenta red would be
                // about 128 too.
                case 2: whole.texture = opaque; whole.color.a = 0.5f; renderer_->Draw(whole); break;
                case 3: renderer_->Draw(ColorQuad(4, 4, 8, 8, {1, 0, 0, 1})); break;
                case 4: whole.texture = opaque; whole.material = material; renderer_->Draw(whole); break;
                case 9: whole.texture = withHole; renderer_->Draw(whole); break;
                case 5:
                    // The quad covers the whole target, yet the mask lets through just x and y 4
                    // to 12. The corner and the edge must therefore show the clear colour.
                    renderer_->BeginMask();
                    renderer_->Draw(ColorQuad(4, 4, 8, 8, Color::White()));
                    renderer_->BeginMaskedContent();
                    whole.texture = opaque;
                    renderer_->Draw(whole);
                    renderer_->EndMask();
                    break;
                // Reads inside the open pass, so a clear that is still being held back has to be
                // carried out by the read or by the end of the pass.
                case 6: ASSERT_TRUE(renderer_->ReadPixels(target, image)); break;  // read before drawing
                // One column short of covering the target: column 15 is left to the clear, which
                // is what the edge sample looks at.
                case 7: whole = ColorQuad(0, 0, 15, 16, {0, 1, 0, 1}); renderer_->Draw(whole); break;
                // Spans -4 to 20 on both axes, so it covers the target without matching its
                // bounds.
                case 8: whole.position = {-4, -4}; whole.size = {24, 24}; whole.texture = opaque;
                        renderer_->Draw(whole); break;
            }
        }
        renderer_->EndPass();
    }
    ASSERT_TRUE(renderer_->ReadPixels(target, image));
    EXPECT_TRUE(Near(At(image, 8, 8), c.centre));
    EXPECT_TRUE(Near(At(image, 1, 1), c.corner));
    EXPECT_TRUE(Near(At(image, 15, 8), c.edge));
}

INSTANTIATE_TEST_SUITE_P(
    RenderTest, PassClear,
    ::testing::Values(ClearCase{"NothingDrawn", 0, kBlue, kBlue, kBlue},
                      ClearCase{"OpaqueOverTheWholeTarget", 1, kGreen, kGreen, kGreen},
                      ClearCase{"LargerThanTheTarget", 8, kGreen, kGreen, kGreen},
                      ClearCase{"SeeThroughOverTheWholeTarget", 2, {0, 128, 128, 255}, {0, 128, 128, 255}, {0, 128, 128, 255}},
                      ClearCase{"SmallerThanTheTarget", 3, kRed, kBlue, kBlue},
                      ClearCase{"OneColumnShort", 7, kGreen, kGreen, kBlue},
                      ClearCase{"ProgramThatDiscards", 4, kGreen, kBlue, kGreen},
                      ClearCase{"PictureWithATransparentTexel", 9, kGreen, kBlue, kGreen},
                      ClearCase{"MaskFirst", 5, kGreen, kBlue, kBlue},
                      ClearCase{"ReadBeforeDrawing", 6, kBlue, kBlue, kBlue}),
    [](const ::testing::TestParamInfo<ClearCase>& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace kn::test

namespace kn::test {

// The handle is fetched while the target lives, since its id is no longer valid after the
// destruction. Reading a destroyed texture's handle, or 0, must return false.
TEST_F(RenderTest, TextureIsReadBackByItsNativeHandle) {
    RenderTargetId target = renderer_->MakeRenderTarget({.width = 8, .height = 4});
    renderer_->BeginPass({.target = target, .clearColor = Color{0, 1, 0, 1}});
    renderer_->EndPass();
    uint32_t handle = renderer_->NativeHandle(renderer_->TargetTexture(target));
    Image image;
    ASSERT_TRUE(renderer_->ReadNativeTexture(handle, image));
    EXPECT_EQ(image.width, 8);
    EXPECT_EQ(image.height, 4);
    EXPECT_TRUE(Near(image.Pixel(3, 2), {0, 255, 0, 255}));
    renderer_->DestroyRenderTarget(target);
    EXPECT_FALSE(renderer_->ReadNativeTexture(handle, image)) << "a destroyed texture's name reads nothing";
    EXPECT_FALSE(renderer_->ReadNativeTexture(0, image));
}

}  // namespace kn::test
