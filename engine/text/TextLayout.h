#pragma once
// Lays out a block of text in a rectangle: paragraphs at '\n', lines wrapped at the
// rectangle's width between words (a word wider than the rectangle is broken between
// characters), each line aligned left, centred or right, the block aligned top, middle or
// bottom. Coordinates are pixels from the rectangle's top-left corner, y down. Text that does
// not fit in height overflows (the rasteriser clips it). Right-to-left paragraphs (first
// strong script Arabic, Hebrew, …) place their words from the right. Main thread only.
#include <string_view>
#include <vector>

#include "engine/text/TextShaper.h"

namespace kn {

enum class HorizontalAlign { Left, Center, Right };
enum class VerticalAlign { Top, Middle, Bottom };

struct TextStyle {
    Font* font = nullptr;        // required
    int pixelSize = 0;           // pixels per em; 0 → 16
    HorizontalAlign horizontal = HorizontalAlign::Left;
    VerticalAlign vertical = VerticalAlign::Top;
    float lineSpacing = 0.0f;    // multiple of the font's line height; 0 → 1
    bool noWrap = false;         // default: wrap at the rectangle width
};

struct PlacedGlyph {
    FontFace* face = nullptr;
    uint32_t glyph = 0;
    float x = 0.0f;  // pen position on the baseline
    float y = 0.0f;
    uint32_t cluster = 0;  // byte offset in the text of the first character it shows
};

struct TextLine {
    float left = 0.0f;      // x of the line's left edge
    float baseline = 0.0f;
    float width = 0.0f;
    size_t firstGlyph = 0;
    size_t glyphCount = 0;
};

struct LaidOutText {
    std::vector<PlacedGlyph> glyphs;
    std::vector<TextLine> lines;
    int pixelSize = 0;
    float ascent = 0.0f;      // of the tallest face used, pixels
    float descent = 0.0f;     // positive, pixels
    float lineHeight = 0.0f;
    float blockTop = 0.0f;    // y of the block's top edge
    float blockHeight = 0.0f;
};

class TextLayout {
public:
    explicit TextLayout(const FontRegistry& registry) : shaper_(registry) {}

    LaidOutText Layout(std::string_view text, const TextStyle& style, float width, float height);
    TextShaper& Shaper() { return shaper_; }

private:
    struct Piece {
        ShapedText shaped;
        float gapBefore = 0.0f;  // spaces between it and the piece before it on its line
    };
    struct Line {
        std::vector<Piece> pieces;
        float width = 0.0f;
        bool rightToLeft = false;
    };

    void LayoutParagraph(std::string_view text, size_t begin, size_t end, const TextStyle& style, float maxWidth,
                         std::vector<Line>& lines);
    void BreakWord(std::string_view text, size_t begin, size_t end, const TextStyle& style, float maxWidth,
                   std::vector<ShapedText>& out);

    TextShaper shaper_;
};

}  // namespace kn
