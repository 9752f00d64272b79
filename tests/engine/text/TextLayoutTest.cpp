#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "engine/text/TextRasterizer.h"
#include "tests/engine/text/FontFixture.h"

namespace kn::test {
namespace {

// Bounding box of the pixels with any alpha, or empty when none.
struct Box {
    int minX = 1 << 30, minY = 1 << 30, maxX = -1, maxY = -1;
    bool Empty() const { return maxX < 0; }
};
Box Inked(const Image& image) {
    Box box;
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
            if (image.Pixel(x, y)[3] > 0) {
                box.minX = std::min(box.minX, x);
                box.maxX = std::max(box.maxX, x);
                box.minY = std::min(box.minY, y);
                box.maxY = std::max(box.maxY, y);
            }
    return box;
}

TEST_F(FontTest, WrapsAtTheRectangleWidthBetweenWords) {
    const std::string text = "the quick brown fox jumps over the lazy dog again and again";
    TextStyle style{.font = &F("josefinsans"), .pixelSize = 24};
    LaidOutText laid = layout_->Layout(text, style, 160, 400);
    ASSERT_GE(laid.lines.size(), 3u);
    for (const TextLine& line : laid.lines) {
        EXPECT_LE(line.width, 160.0f);
        EXPECT_GT(line.glyphCount, 0u);
    }
    // Lines stack one line height apart.
    EXPECT_NEAR(laid.lines[1].baseline - laid.lines[0].baseline, laid.lineHeight, 1.0f);
    LaidOutText single = layout_->Layout(text, {.font = &F("josefinsans"), .pixelSize = 24, .noWrap = true}, 160, 400);
    EXPECT_EQ(single.lines.size(), 1u);
    EXPECT_GT(single.lines[0].width, 160.0f);
}

TEST_F(FontTest, ExplicitLineBreaksAndOverlongWords) {
    LaidOutText laid = layout_->Layout("one\n\ntwo", {.font = &F("exo"), .pixelSize = 20}, 300, 300);
    EXPECT_EQ(laid.lines.size(), 3u);
    EXPECT_EQ(laid.lines[1].glyphCount, 0u);
    LaidOutText broken = layout_->Layout("Supercalifragilisticexpialidocious", {.font = &F("exo"), .pixelSize = 20}, 60, 300);
    ASSERT_GE(broken.lines.size(), 3u);
    size_t glyphs = 0;
    for (const TextLine& line : broken.lines) {
        EXPECT_LE(line.width, 60.0f);
        glyphs += line.glyphCount;
    }
    EXPECT_EQ(glyphs, 34u);  // nothing lost at the breaks
    EXPECT_TRUE(layout_->Layout("", {.font = &F("exo")}, 100, 100).lines.empty());
}

TEST_F(FontTest, DevanagariWordIsNotBrokenInsideAConjunct) {
    // स्त is one conjunct (sa, virama, ta): a narrow line may break the word, but not there.
    const std::string text = "नमस्ते";
    LaidOutText laid = layout_->Layout(text, {.font = &F("exo"), .pixelSize = 40}, 30, 400);
    ASSERT_GE(laid.lines.size(), 2u);
    const std::string virama = "्";
    for (size_t i = 0; i < laid.lines.size(); ++i) {
        const TextLine& line = laid.lines[i];
        ASSERT_GT(line.glyphCount, 0u);
        uint32_t start = UINT32_MAX;
        for (size_t k = line.firstGlyph; k < line.firstGlyph + line.glyphCount; ++k)
            start = std::min(start, laid.glyphs[k].cluster);
        if (i == 0) {
            EXPECT_EQ(start, 0u);
        } else {
            const std::string before = text.substr(0, start);
            EXPECT_FALSE(before.size() >= virama.size() &&
                         before.compare(before.size() - virama.size(), virama.size(), virama) == 0)
                << "line " << i << " starts right after a virama";
        }
    }
    // Shaping the full word and the broken lines gives no missing glyphs either way.
    for (const PlacedGlyph& g : laid.glyphs) EXPECT_NE(g.glyph, 0u);
}

struct AlignCase {
    const char* name;
    HorizontalAlign h;
    VerticalAlign v;
};

class CaptionTest : public FontTest, public ::testing::WithParamInterface<AlignCase> {};

TEST_P(CaptionTest, InkStaysInsideItsRectangleWhereAligned) {
    const AlignCase& c = GetParam();
    constexpr int W = 320, H = 160;
    const Color orange = Color::FromBytes(255, 165, 0, 200);
    LaidOutText laid = layout_->Layout("Happy birthday", {.font = &F("quicksand"), .pixelSize = 36,
                                                           .horizontal = c.h, .vertical = c.v}, W, H);
    Image image = TextRasterizer::Rasterize(laid, W, H, orange);
    ASSERT_EQ(image.width, W);
    ASSERT_EQ(image.height, H);
    const Box box = Inked(image);
    ASSERT_FALSE(box.Empty());
    // The ink is the text colour, alpha at most the colour's; nothing touches the borders.
    EXPECT_GT(box.minX, 0);
    EXPECT_LT(box.maxX, W - 1);
    EXPECT_GT(box.minY, 0);
    EXPECT_LT(box.maxY, H - 1);
    int maxAlpha = 0;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            const auto px = image.Pixel(x, y);
            maxAlpha = std::max<int>(maxAlpha, px[3]);
            if (px[3] > 0) {
                ASSERT_TRUE(px[0] == 255 && px[1] == 165 && px[2] == 0);
            }
        }
    EXPECT_GE(maxAlpha, 190);
    EXPECT_LE(maxAlpha, 200);
    // Horizontal placement: margin on the aligned side is small, the other side large.
    const int left = box.minX, right = W - 1 - box.maxX;
    const int top = box.minY, bottom = H - 1 - box.maxY;
    switch (c.h) {
        case HorizontalAlign::Left: EXPECT_LT(left, 8); EXPECT_GT(right, 60); break;
        case HorizontalAlign::Right: EXPECT_LT(right, 8); EXPECT_GT(left, 60); break;
        case HorizontalAlign::Center: EXPECT_NEAR(left, right, 6); break;
    }
    switch (c.v) {
        case VerticalAlign::Top: EXPECT_LT(top, 20); EXPECT_GT(bottom, 80); break;
        case VerticalAlign::Bottom: EXPECT_LT(bottom, 20); EXPECT_GT(top, 80); break;
        case VerticalAlign::Middle: EXPECT_NEAR(top, bottom, 16); break;
    }
    // Ink lies within the laid-out line box.
    const TextLine& line = laid.lines.at(0);
    EXPECT_GE(box.minX, static_cast<int>(line.left) - 3);
    EXPECT_LE(box.maxX, static_cast<int>(line.left + line.width) + 3);
    EXPECT_GE(box.minY, static_cast<int>(laid.blockTop) - 1);
    EXPECT_LE(box.maxY, static_cast<int>(laid.blockTop + laid.blockHeight) + 1);
}

void PrintTo(const AlignCase& c, std::ostream* os) { *os << c.name; }

INSTANTIATE_TEST_SUITE_P(
    Alignments, CaptionTest,
    ::testing::Values(AlignCase{"LeftTop", HorizontalAlign::Left, VerticalAlign::Top},
                      AlignCase{"CenterMiddle", HorizontalAlign::Center, VerticalAlign::Middle},
                      AlignCase{"RightBottom", HorizontalAlign::Right, VerticalAlign::Bottom},
                      AlignCase{"LeftMiddle", HorizontalAlign::Left, VerticalAlign::Middle},
                      AlignCase{"RightTop", HorizontalAlign::Right, VerticalAlign::Top},
                      AlignCase{"CenterBottom", HorizontalAlign::Center, VerticalAlign::Bottom}),
    [](const ::testing::TestParamInfo<AlignCase>& p) { return std::string(p.param.name); });

TEST_F(FontTest, RightToLeftParagraphPlacesItsFirstWordOnTheRight) {
    const std::string text = "مرحبا بالعالم";  // "hello world": first word on the right
    LaidOutText laid = layout_->Layout(text, {.font = &F("exo"), .pixelSize = 30}, 400, 100);
    ASSERT_EQ(laid.lines.size(), 1u);
    ShapedText first = layout_->Shaper().Shape("مرحبا", F("exo"), 30);
    ASSERT_FALSE(laid.glyphs.empty());
    // Glyphs are placed word by word in reading order: the first word's come first and sit
    // to the right of every glyph of the second word.
    const size_t n = first.GlyphCount();
    ASSERT_LT(n, laid.glyphs.size());
    float firstWordLeft = 1e9f;
    for (size_t i = 0; i < n; ++i) firstWordLeft = std::min(firstWordLeft, laid.glyphs[i].x);
    for (size_t i = n; i < laid.glyphs.size(); ++i) EXPECT_LT(laid.glyphs[i].x, firstWordLeft);
    EXPECT_NEAR(laid.lines[0].left, 0.0f, 0.01f);  // left aligned as asked, words still right to left
}

TEST_F(FontTest, DevanagariCaptionInksInsideItsRectangle) {
    LaidOutText laid = layout_->Layout("नमस्ते दुनिया", {.font = &F("indieflower"), .pixelSize = 40,
                                                          .horizontal = HorizontalAlign::Center,
                                                          .vertical = VerticalAlign::Middle}, 300, 120);
    Image image = TextRasterizer::Rasterize(laid, 300, 120, Color::White());
    const Box box = Inked(image);
    ASSERT_FALSE(box.Empty());
    EXPECT_GT(box.minY, 0);   // tall Devanagari letters and the head line are not clipped
    EXPECT_LT(box.maxY, 119);
    EXPECT_NEAR(box.minX, 299 - box.maxX, 6);
}

// Best fit: captions that overflow their rectangle shrink until every line shows whole, so no
// script loses its marks above the head line or its last lines.
TEST_F(FontTest, BestFitShrinksOverflowingTextUntilItShowsWhole) {
    struct Case {
        const char* name;
        std::string text;
        const char* font;
    } cases[] = {
        {"devanagari", "नमस्ते दुनिया, आज का दिन बहुत सुंदर है और हम सब यहाँ हैं", "indieflower"},
        {"arabic", "مرحبا بالعالم هذا يوم جميل جدا ونحن جميعا هنا معا", "exo"},
        {"latin", "Happy birthday to the best friend anyone could ask for", "quicksand"},
        {"one long word", "Supercalifragilisticexpialidocious", "exo"},
    };
    constexpr int W = 300, H = 120, kAsked = 60, kMin = 10;
    for (const Case& c : cases) {
        TextStyle style{.font = &F(c.font), .pixelSize = kAsked, .horizontal = HorizontalAlign::Center,
                        .vertical = VerticalAlign::Middle};
        const LaidOutText plain = layout_->Layout(c.text, style, W, H);
        ASSERT_TRUE(plain.blockHeight > H || plain.brokeWords) << c.name << " must overflow at the asked size";
        const LaidOutText fit = layout_->LayoutToFit(c.text, style, W, H, kMin);
        EXPECT_LT(fit.pixelSize, kAsked) << c.name;
        EXPECT_GT(fit.pixelSize, kMin) << c.name;
        EXPECT_FALSE(fit.truncated) << c.name;
        EXPECT_FALSE(fit.brokeWords) << c.name;
        EXPECT_LE(fit.blockHeight, H) << c.name;
        // Every glyph of the text is placed, and all ink lies inside the rectangle.
        const LaidOutText tall = layout_->Layout(c.text, {.font = &F(c.font), .pixelSize = fit.pixelSize}, W, 10000);
        EXPECT_EQ(fit.glyphs.size(), tall.glyphs.size()) << c.name;
        const Box box = Inked(TextRasterizer::Rasterize(fit, W, H, Color::White()));
        ASSERT_FALSE(box.Empty()) << c.name;
        EXPECT_GT(box.minY, 0) << c.name;
        EXPECT_LT(box.maxY, H - 1) << c.name;
        // The largest size that fits: one pixel more does not.
        TextStyle larger = style;
        larger.pixelSize = fit.pixelSize + 1;
        const LaidOutText next = layout_->LayoutToFit(c.text, larger, W, H, fit.pixelSize + 1);
        EXPECT_TRUE(next.blockHeight > H || next.brokeWords || next.truncated) << c.name;
    }
}

TEST_F(FontTest, BestFitKeepsTextThatFitsAndStopsAtTheMinimum) {
    const TextStyle style{.font = &F("exo"), .pixelSize = 30};
    EXPECT_EQ(layout_->LayoutToFit("short", style, 300, 120, 10).pixelSize, 30);
    std::string longText;
    for (int i = 0; i < 400; ++i) longText += "word ";
    const LaidOutText atMinimum = layout_->LayoutToFit(longText, style, 300, 120, 12);
    EXPECT_EQ(atMinimum.pixelSize, 12);
    EXPECT_TRUE(atMinimum.truncated);
    EXPECT_LE(static_cast<int>(atMinimum.lines.size()), layout_->LinesThatCanShow({.font = &F("exo"), .pixelSize = 12}, 120));
}

// Only the lines that can show are laid out, whatever the text: the work is bounded by the
// rectangle. Each text here is 50 MB.
TEST_F(FontTest, HugeTextsLayOutOnlyTheLinesThatCanShow) {
    constexpr size_t kBytes = 50u << 20;
    // The unit repeated to at least kBytes, built by doubling (a unit at a time is slow in the
    // sanitizer build).
    const auto repeat = [&](std::string_view unit) {
        std::string text(unit);
        text.reserve(2 * kBytes + unit.size());
        while (text.size() < kBytes) text += text;
        text.resize((kBytes + unit.size() - 1) / unit.size() * unit.size());
        return text;
    };
    struct Case {
        const char* name;
        std::string text;
    };
    std::vector<Case> cases;
    cases.push_back({"words", repeat("lorem ipsum ")});
    cases.push_back({"one word", repeat("x")});
    cases.push_back({"line breaks", repeat("\n")});
    cases.push_back({"marks on one letter", "a" + repeat("\u0301")});
    cases.push_back({"spaces then a word", repeat(" ") + "end"});
    for (const Case& c : cases) {
        TextStyle style{.font = &F("exo"), .pixelSize = 20, .vertical = VerticalAlign::Middle};
        style.maxLines = layout_->LinesThatCanShow(style, 180);
        const LaidOutText laid = layout_->Layout(c.text, style, 560, 180);
        EXPECT_LE(static_cast<int>(laid.lines.size()), style.maxLines) << c.name;
        EXPECT_LT(laid.glyphs.size(), 200000u) << c.name;
        EXPECT_TRUE(laid.truncated) << c.name;
        const LaidOutText fit = layout_->LayoutToFit(c.text, {.font = &F("exo"), .pixelSize = 60}, 560, 180, 14);
        EXPECT_LT(fit.glyphs.size(), 200000u) << c.name;
    }
}

TEST_F(FontTest, TransparentColourGivesNoInk) {
    LaidOutText laid = layout_->Layout("hidden", {.font = &F("exo"), .pixelSize = 30}, 200, 60);
    EXPECT_TRUE(Inked(TextRasterizer::Rasterize(laid, 200, 60, Color::Clear())).Empty());
    EXPECT_FALSE(Inked(TextRasterizer::Rasterize(laid, 200, 60, Color::Black())).Empty());
}

// A layout and a picture reuse the room of the ones before them (a caption that changes): what
// comes out must be what a fresh layout and a fresh picture give, whatever came before (a longer
// text, another font or size, wrapped or broken words, an emoji), in either order.
TEST_F(FontTest, ReusedLayoutAndPictureGiveWhatFreshOnesGive) {
    struct Case {
        const char* what;
        std::string text;
        TextStyle style;
        float width, height;
    };
    const std::vector<Case> cases = {
        {"long wrapped", "the quick brown fox jumps over the lazy dog again and again", {.font = &F("josefinsans"), .pixelSize = 24}, 160, 200},
        {"short", "Evening walk", {.font = &F("sniglet"), .pixelSize = 45, .horizontal = HorizontalAlign::Center}, 300, 80},
        {"broken word", "Supercalifragilisticexpialidocious", {.font = &F("exo"), .pixelSize = 20}, 60, 200},
        {"other size, emoji", "sea \xF0\x9F\x8C\x8A and sun", {.font = &F("exo"), .pixelSize = 35, .vertical = VerticalAlign::Bottom}, 260, 90},
        {"paragraphs", "one\n\ntwo three", {.font = &F("satisfy"), .pixelSize = 30}, 200, 160},
    };
    const auto same = [](const LaidOutText& a, const LaidOutText& b) {
        if (a.glyphs.size() != b.glyphs.size() || a.lines.size() != b.lines.size() || a.blockTop != b.blockTop ||
            a.blockHeight != b.blockHeight || a.truncated != b.truncated || a.brokeWords != b.brokeWords)
            return false;
        for (size_t i = 0; i < a.glyphs.size(); ++i)
            if (a.glyphs[i].face != b.glyphs[i].face || a.glyphs[i].glyph != b.glyphs[i].glyph ||
                a.glyphs[i].x != b.glyphs[i].x || a.glyphs[i].y != b.glyphs[i].y)
                return false;
        for (size_t i = 0; i < a.lines.size(); ++i)
            if (a.lines[i].left != b.lines[i].left || a.lines[i].width != b.lines[i].width ||
                a.lines[i].baseline != b.lines[i].baseline || a.lines[i].glyphCount != b.lines[i].glyphCount)
                return false;
        return true;
    };
    Image reused;
    for (int round = 0; round < 2; ++round)
        for (size_t k = 0; k < cases.size(); ++k) {
            const Case& c = cases[round == 0 ? k : cases.size() - 1 - k];
            SCOPED_TRACE(std::string(c.what) + (round ? " (backwards)" : ""));
            const LaidOutText laid = layout_->Layout(c.text, c.style, c.width, c.height);
            TextLayout fresh(*registry_);
            const LaidOutText expected = fresh.Layout(c.text, c.style, c.width, c.height);
            ASSERT_FALSE(expected.glyphs.empty());
            EXPECT_TRUE(same(laid, expected));
            const int w = static_cast<int>(c.width), h = static_cast<int>(c.height);
            TextRasterizer::Rasterize(laid, w, h, {1, 0.5f, 0, 1}, reused);
            const Image picture = TextRasterizer::Rasterize(expected, w, h, {1, 0.5f, 0, 1});
            EXPECT_EQ(reused.width, picture.width);
            EXPECT_EQ(reused.height, picture.height);
            EXPECT_TRUE(reused.pixels == picture.pixels) << "the reused picture differs";
            EXPECT_FALSE(Inked(picture).Empty());
        }
}

}  // namespace
}  // namespace kn::test
