/*
 * These tests draw small scenes into a 64 by 64 target through the fixture's renderer and judge
 * them by the pixels read back. Most follow one path: make textures if needed, queue quads between
 * BeginPass and EndPass, then call ReadDefaultTarget and compare single pixels. Others check the
 * handles themselves, after a texture is destroyed, refused or given new pixels. Positions are
 * given with y growing upwards, while read-back images hold the top row first, so At() converts
 * between the two.
 */
#include "engine/log/Log.h"
#include "tests/engine/render/RenderTestFixture.h"

namespace kn::test {
namespace {

// Drawing takes colour channels from 0 to 1; the fixture's kRed and kBlue hold the same colours as
// 0 to 255 for comparing with pixels that were read back.
constexpr Color kRedColor{1, 0, 0, 1};
constexpr Color kBlueColor{0, 0, 1, 1};

TEST_F(RenderTest, RedQuadOnBlueLandsOnItsPixels) {
    renderer_->BeginPass({.clearColor = kBlueColor});
    renderer_->Draw(ColorQuad(10, 20, 16, 8, kRedColor));  // pivot (0, 0): covers x 10…26, y 20…28
    renderer_->EndPass();
    Image image;
    ASSERT_TRUE(renderer_->ReadDefaultTarget(image));
    ASSERT_EQ(image.width, 64);
    ASSERT_EQ(image.height, 64);
    // The far edges are exclusive: column 25 and row 27 are the last ones covered, 26 and 28 the
    // first ones not. A quad shifted by a single pixel along either axis fails at least one of
    // these six checks.
    EXPECT_TRUE(Near(At(image, 10, 20), kRed));
    EXPECT_TRUE(Near(At(image, 25, 27), kRed));
    EXPECT_TRUE(Near(At(image, 9, 20), kBlue));
    EXPECT_TRUE(Near(At(image, 26, 20), kBlue));
    EXPECT_TRUE(Near(At(image, 10, 19), kBlue));
    EXPECT_TRUE(Near(At(image, 10, 28), kBlue));
    // y grows upwards: the quad is in the lower half of the read-back, which is top row first.
    EXPECT_TRUE(Near(image.Pixel(12, 64 - 1 - 22), kRed));
    // Row 22 from the top is y 41, above the quad's end at 28. An upside-down read-back would show
    // red here.
    EXPECT_TRUE(Near(image.Pixel(12, 22), kBlue));
}

TEST_F(RenderTest, TextureRowZeroIsTheTopOfTheQuad) {
    // 2×2 picture, top row first: red green / blue white.
    const uint8_t pixels[] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
    // Nearest filtering makes each texel a flat 32 by 32 block on the 64 by 64 quad, so the
    // samples below sit well inside one colour.
    TextureId texture = renderer_->MakeTexture({.width = 2, .height = 2, .pixels = pixels,
                                                .filter = TextureFilter::Nearest});
    ASSERT_EQ(renderer_->State(texture), ResourceState::Valid);
    EXPECT_NE(renderer_->NativeHandle(texture), 0u);
    Quad q = ColorQuad(0, 0, 64, 64, Color::White());
    q.texture = texture;
    renderer_->BeginPass();
    renderer_->Draw(q);
    renderer_->EndPass();
    Image image;
    ASSERT_TRUE(renderer_->ReadDefaultTarget(image));
    EXPECT_TRUE(Near(image.Pixel(8, 8), kRed));      // top-left
    EXPECT_TRUE(Near(image.Pixel(56, 8), kGreen));   // top-right
    EXPECT_TRUE(Near(image.Pixel(8, 56), kBlue));    // bottom-left
    EXPECT_TRUE(Near(image.Pixel(56, 56), kWhite));  // bottom-right

    Image back;
    ASSERT_TRUE(renderer_->ReadPixels(texture, back));
    // The bytes must match exactly, with no tolerance, and in the same top-first row order as they
    // were given.
    EXPECT_EQ(back.pixels, std::vector<uint8_t>(pixels, pixels + 16));
}

TEST_F(RenderTest, TintAlphaBlendsOverTheBackground) {
    renderer_->BeginPass({.clearColor = Color::White()});
    renderer_->Draw(ColorQuad(0, 0, 32, 64, {1, 0, 0, 0.5f}));
    renderer_->Draw(ColorQuad(32, 0, 32, 64, {0, 0, 1, 0.0f}));
    renderer_->EndPass();
    Image image;
    ASSERT_TRUE(renderer_->ReadDefaultTarget(image));
    // Half red over white keeps red at 255 and leaves 255 * 0.5 = 127.5 of green and blue, which
    // the tolerance accepts as 128.
    EXPECT_TRUE(Near(At(image, 16, 32), {255, 128, 128, 255}));
    EXPECT_TRUE(Near(At(image, 48, 32), kWhite));
}

TEST_F(RenderTest, RotationTurnsAboutThePivotCounterClockwise) {
    Quad q = ColorQuad(32, 32, 40, 8, kRedColor);
    q.pivot = {0.5f, 0.5f};
    q.rotation = 90.0f;  // a horizontal bar becomes vertical: x 28…36, y 12…52
    Quad marker = ColorQuad(0, 0, 20, 8, kBlueColor);
    marker.pivot = {0.0f, 0.5f};
    marker.position = {32, 32};
    marker.rotation = 90.0f;  // grows from the centre upwards
    marker.scale = {1.0f, 0.5f};
    renderer_->BeginPass({.clearColor = Color::Black()});
    renderer_->Draw(q);
    // Drawn after the bar, so the marker covers it at x 30 to 34, y 32 to 52. A clockwise turn
    // would put it below the centre and make the check at y 20 blue.
    renderer_->Draw(marker);
    renderer_->EndPass();
    Image image;
    ASSERT_TRUE(renderer_->ReadDefaultTarget(image));
    EXPECT_TRUE(Near(At(image, 32, 14), kRed));
    EXPECT_TRUE(Near(At(image, 32, 45), kBlue));   // marker above the centre
    EXPECT_TRUE(Near(At(image, 32, 20), kRed));    // nothing of the marker below it
    EXPECT_TRUE(Near(At(image, 14, 32), {0, 0, 0, 255}));
    EXPECT_TRUE(Near(At(image, 37, 45), {0, 0, 0, 255}));  // marker is 4 wide (scale y 0.5)
}

TEST_F(RenderTest, ParentTransformAppliesAfterTheQuadsOwn) {
    Quad q = ColorQuad(0, 0, 8, 8, kRedColor);
    // The right-hand factor applies first: corner (8, 8) scales to (16, 16), then moves to (56,
    // 56), so the quad covers 40 to 56. In the other order it would start at 80, outside the
    // target.
    q.parent = Affine2D::Translation(40, 40) * Affine2D::Scale(2, 2);
    renderer_->BeginPass({.clearColor = Color::Black()});
    renderer_->Draw(q);
    renderer_->EndPass();
    Image image;
    ASSERT_TRUE(renderer_->ReadDefaultTarget(image));
    EXPECT_TRUE(Near(At(image, 41, 41), kRed));
    EXPECT_TRUE(Near(At(image, 55, 55), kRed));
    EXPECT_TRUE(Near(At(image, 57, 57), {0, 0, 0, 255}));
}

TEST_F(RenderTest, StaleHandlesNeverReachANewerResource) {
    const uint8_t pixel[] = {1, 2, 3, 4};
    TextureId first = renderer_->MakeTexture({.width = 1, .height = 1, .pixels = pixel});
    // Destroying before the next creation gives the renderer the chance to reuse what was freed;
    // the old handle must still not match the new texture.
    renderer_->DestroyTexture(first);
    TextureId second = renderer_->MakeTexture({.width = 1, .height = 1, .pixels = pixel});
    EXPECT_EQ(renderer_->State(first), ResourceState::Invalid);
    EXPECT_EQ(renderer_->State(second), ResourceState::Valid);
    EXPECT_NE(first, second);
    EXPECT_EQ(renderer_->NativeHandle(first), 0u);
    Image out;
    EXPECT_FALSE(renderer_->ReadPixels(first, out));
}

TEST_F(RenderTest, BadTextureSizesFailWithAReason) {
    LogCapture log;
    TextureId zero = renderer_->MakeTexture({.width = 0, .height = 4, .label = "empty"});
    // 1 << 20 is 1048576 texels wide, so this covers the too-large end as the zero width covers
    // the other.
    TextureId huge = renderer_->MakeTexture({.width = 1 << 20, .height = 4});
    EXPECT_EQ(renderer_->State(zero), ResourceState::Failed);
    EXPECT_EQ(renderer_->State(huge), ResourceState::Failed);
    EXPECT_TRUE(log.ContainsPrefix(LogLevel::Error, "render: texture 'empty' size 0x4"));
    // Drawing a failed picture draws nothing rather than a white box.
    Quad q = ColorQuad(0, 0, 64, 64, Color::White());
    q.texture = zero;
    renderer_->BeginPass({.clearColor = kBlueColor});
    renderer_->Draw(q);
    renderer_->EndPass();
    Image image;
    ASSERT_TRUE(renderer_->ReadDefaultTarget(image));
    EXPECT_TRUE(Near(At(image, 32, 32), kBlue));
}

TEST_F(RenderTest, UpdateTextureReplacesPixelsAndMayChangeSize) {
    const uint8_t red[] = {255, 0, 0, 255};
    TextureId texture = renderer_->MakeTexture({.width = 1, .height = 1, .pixels = red});
    const uint32_t handle = renderer_->NativeHandle(texture);
    const uint8_t greens[] = {0, 255, 0, 255, 0, 128, 0, 255};
    ASSERT_TRUE(renderer_->UpdateTexture(texture, 2, 1, greens));
    EXPECT_EQ(renderer_->TextureSize(texture), (Vec2{2, 1}));
    // The GL name stays the same although the size changed, so a native handle fetched earlier
    // still refers to this texture.
    EXPECT_EQ(renderer_->NativeHandle(texture), handle);
    Image back;
    ASSERT_TRUE(renderer_->ReadPixels(texture, back));
    EXPECT_EQ(back.pixels, std::vector<uint8_t>(greens, greens + 8));
}

TEST_F(RenderTest, ManyQuadsAcrossBatchesAllDraw) {
    // More quads than one vertex batch holds, alternating textures to force flushes too.
    const uint8_t green[] = {0, 255, 0, 255};
    TextureId texture = renderer_->MakeTexture({.width = 1, .height = 1, .pixels = green});
    renderer_->BeginPass({.clearColor = Color::Black()});
    for (int i = 0; i < 64 * 64; ++i) {
        Quad q = ColorQuad(static_cast<float>(i % 64), static_cast<float>(i / 64), 1, 1, Color::White());
        // Since 64 % 7 is 1, the green pixels move one column left with each row up, so a quad
        // landing on the wrong row shows up. Quad 70, for example, is green at column 6, row 1.
        if (i % 7 == 0) q.texture = texture;
        renderer_->Draw(q);
    }
    renderer_->EndPass();
    Image image;
    ASSERT_TRUE(renderer_->ReadDefaultTarget(image));
    for (int i = 0; i < 64 * 64; ++i) {
        const auto expected = i % 7 == 0 ? kGreen : kWhite;
        // ASSERT ends the test at the first wrong pixel instead of reporting up to 4096 of them.
        ASSERT_TRUE(Near(At(image, i % 64, i / 64), expected)) << "quad " << i;
    }
}

}  // namespace
}  // namespace kn::test
