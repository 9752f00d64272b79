#include "engine/text/TextRasterizer.h"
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
            if (ink == 255) {
                EXPECT_TRUE(Near(px, kRed)) << x << "," << y;
                ++red;
            }
            if (ink == 0) {
                EXPECT_TRUE(Near(px, kBlue)) << x << "," << y;
            }
        }
    EXPECT_GT(red, 40);
    EXPECT_TRUE(Near(image.Pixel(1, 1), kBlue));
}

}  // namespace
}  // namespace kn::test
