// Emoji in captions: drawn from the colour emoji fallback in their own colours, at the text's
// size, with sequences joined by ZWJ and skin tones shaped into one picture.
#include "engine/text/TextRasterizer.h"
#include "engine/text/TextShaper.h"
#include "tests/engine/text/FontFixture.h"

namespace kn::test {
namespace {

class Emoji : public FontTest {};

// Pixels whose colour is far from grey (the text colour here is white).
int Colourful(const Image& image) {
    int n = 0;
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) {
            const auto p = image.Pixel(x, y);
            const int high = std::max({p[0], p[1], p[2]}), low = std::min({p[0], p[1], p[2]});
            n += p[3] > 128 && high - low > 80;
        }
    return n;
}

TEST_F(Emoji, EmojiAreDrawnInColourAtTheTextSize) {
    const LaidOutText laid = layout_->Layout("ab\xF0\x9F\x98\x80", {.font = &F("exo"), .pixelSize = 40}, 200, 80);
    ASSERT_EQ(laid.glyphs.size(), 3u);
    const PlacedGlyph& emoji = laid.glyphs[2];
    ASSERT_NE(emoji.face, nullptr);
    EXPECT_TRUE(emoji.face->color);
    EXPECT_NE(emoji.glyph, 0u) << "the emoji font has the glyph";
    const Image image = TextRasterizer::Rasterize(laid, 200, 80, {1, 1, 1, 1});
    EXPECT_GT(Colourful(image), 300) << "a yellow face, not white ink";
    // The picture is about as tall as the text size, not the strike's 109 pixels.
    int top = image.height, bottom = -1;
    for (int y = 0; y < image.height; ++y)
        for (int x = static_cast<int>(emoji.x); x < image.width; ++x)
            if (image.Pixel(x, y)[3] > 128) {
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    EXPECT_GT(bottom - top, 30);
    EXPECT_LT(bottom - top, 52);
    // The caption's opacity applies to the emoji too.
    const Image faded = TextRasterizer::Rasterize(laid, 200, 80, {1, 1, 1, 0.5f});
    int maxAlpha = 0;
    for (int y = 0; y < faded.height; ++y)
        for (int x = static_cast<int>(emoji.x) + 2; x < faded.width; ++x) maxAlpha = std::max<int>(maxAlpha, faded.Pixel(x, y)[3]);
    EXPECT_NEAR(maxAlpha, 128, 3);
}

TEST_F(Emoji, SequencesAreShapedIntoOnePicture) {
    TextShaper shaper(*registry_);
    struct Case {
        const char* name;
        const char* text;
    } cases[] = {
        {"family (ZWJ)", "\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7"},
        {"skin tone", "\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD"},
        {"flag", "\xF0\x9F\x87\xAF\xF0\x9F\x87\xB5"},
        {"rainbow flag (ZWJ)", "\xF0\x9F\x8F\xB3\xEF\xB8\x8F\xE2\x80\x8D\xF0\x9F\x8C\x88"},
    };
    for (const Case& c : cases) {
        const ShapedText shaped = shaper.Shape(c.text, F("exo"), 40);
        ASSERT_EQ(shaped.runs.size(), 1u) << c.name;
        EXPECT_TRUE(shaped.runs[0].face->color) << c.name;
        EXPECT_EQ(shaped.GlyphCount(), 1u) << c.name;
        EXPECT_FALSE(shaped.HasMissingGlyphs()) << c.name;
        EXPECT_NEAR(shaped.advance, 40 * 1.275, 8) << c.name << ": one emoji wide at 40 px";
    }
}

}  // namespace
}  // namespace kn::test
