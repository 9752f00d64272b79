/*
 * Takes text through layout, rasterizing and upload, then checks the pixels that come back from
 * the renderer. The first test performs these steps by hand and draws the result as a textured
 * quad. The second leaves them to one caching object and reads its layout and draw counters after
 * each change. Both need the theme fonts and stop at once when these do not load.
 */
#include "engine/text/TextRasterizer.h"
#include "engine/text/TextTexture.h"
#include "tests/engine/render/RenderTestFixture.h"

namespace kn::test {
namespace {

// A caption's picture shown by the quad drawer: text colour inside, background elsewhere.
TEST_F(RenderTest, CaptionTextureDrawsWithTheQuadDrawer) {
    FontRegistry registry;
    ASSERT_TRUE(registry.LoadThemeFonts()) << "run ./run setup to install the fonts";
    TextLayout layout(registry);
    LaidOutText laid = layout.Layout("IIII", {.font = registry.Find("exo"), .pixelSize = 40,
                                              .horizontal = HorizontalAlign::Center,
                                              .vertical = VerticalAlign::Middle}, 64, 64);
    const Image caption = TextRasterizer::Rasterize(laid, 64, 64, {1, 0, 0, 1});
    TextureId texture = TextRasterizer::Upload(*renderer_, caption);
    ASSERT_EQ(renderer_->State(texture), ResourceState::Valid);
    // Uploading again into the same texture keeps it.
    EXPECT_EQ(TextRasterizer::Upload(*renderer_, caption, texture), texture);

    // The quad has the caption's own 64 × 64 size and starts at 0, 0, so pixel x, y read back can
    // be compared with pixel x, y of the caption. White leaves the caption's red as it is.
    Quad q = ColorQuad(0, 0, 64, 64, Color::White());
    q.texture = texture;
    renderer_->BeginPass({.clearColor = {0, 0, 1, 1}});
    renderer_->Draw(q);
    renderer_->EndPass();
    Image image;
    ASSERT_TRUE(renderer_->ReadDefaultTarget(image));
    int red = 0;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            const auto px = image.Pixel(x, y);
            const auto ink = caption.Pixel(x, y)[3];
            // Only full and zero coverage are checked: at a glyph's edge red mixes with the blue
            // background and equals neither.
            if (ink == 255) {
                EXPECT_TRUE(Near(px, kRed)) << x << "," << y;
                ++red;
            }
            if (ink == 0) {
                EXPECT_TRUE(Near(px, kBlue)) << x << "," << y;
            }
        }
    // Without this count a blank caption would pass, since every pixel would only have to be blue.
    EXPECT_GT(red, 40);
    EXPECT_TRUE(Near(image.Pixel(1, 1), kBlue));
}

// The text element's cache: nothing is redone without a change; a colour change redraws
// without a new layout; the texture follows the rectangle's size and goes with its owner.
TEST_F(RenderTest, TextTextureRedoesOnlyWhatChanged) {
    FontRegistry registry;
    ASSERT_TRUE(registry.LoadThemeFonts()) << "run ./run setup to install the fonts";
    TextureId kept;
    {
        TextTexture caption(*renderer_, registry);
        EXPECT_FALSE(caption.Update());  // no font, no size yet
        caption.SetFont(registry.Find("sniglet"));
        caption.SetText("Hello");
        caption.SetPixelSize(30);
        caption.SetSize(100, 40);
        caption.SetAlignment(HorizontalAlign::Center, VerticalAlign::Middle);
        const TextureId first = caption.Update();
        ASSERT_EQ(renderer_->State(first), ResourceState::Valid);
        EXPECT_EQ(caption.Update(), first);
        caption.SetText("Hello");  // same text: no change
        caption.Update();
        EXPECT_EQ(caption.LayoutCount(), 1);
        EXPECT_EQ(caption.DrawCount(), 1);

        Image before;
        ASSERT_TRUE(renderer_->ReadPixels(first, before));
        caption.SetColor({0, 1, 0, 1});
        EXPECT_EQ(caption.Update(), first);
        EXPECT_EQ(caption.LayoutCount(), 1);
        EXPECT_EQ(caption.DrawCount(), 2);
        Image after;
        ASSERT_TRUE(renderer_->ReadPixels(first, after));
        EXPECT_NE(before.pixels, after.pixels);
        // Opaque pure green appears only where a glyph covers the whole pixel, so one such pixel
        // is enough.
        bool green = false;
        for (int y = 0; y < after.height; ++y)
            for (int x = 0; x < after.width; ++x)
                green |= after.Pixel(x, y) == std::array<uint8_t, 4>{0, 255, 0, 255};
        EXPECT_TRUE(green);

        // A new size needs a second layout, but the id stays the same and now stands for a 120 ×
        // 60 texture.
        caption.SetSize(120, 60);
        EXPECT_EQ(caption.Update(), first);
        EXPECT_EQ(renderer_->TextureSize(first), (Vec2{120, 60}));
        EXPECT_EQ(caption.LayoutCount(), 2);
        kept = first;
    }
    // The scope's end has destroyed the owner; the id copied to kept outlives it and can still be
    // asked about.
    EXPECT_EQ(renderer_->State(kept), ResourceState::Invalid);
}

}  // namespace
}  // namespace kn::test
