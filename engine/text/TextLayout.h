#pragma once
// Lays out a block of text in a rectangle: paragraphs at '\n', lines wrapped at the
// rectangle's width between words (a word wider than the rectangle is broken between
// characters), each line aligned left, centred or right, the block aligned top, middle or
// bottom. Coordinates are pixels from the rectangle's top-left corner, y down. Text that does
// not fit in height overflows (the rasteriser clips it) unless a line limit leaves the rest
// out; LayoutToFit shrinks the size until it fits. Right-to-left paragraphs (first strong
// script Arabic, Hebrew, …) place their words from the right. Main thread only.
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
    // Lay out at most this many lines (0: all); the text after them is left out and the result
    // marked `truncated`. Text elements pass the lines that can show, so that the cost of a
    // layout is bounded by its rectangle, not by the length of the text.
    int maxLines = 0;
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
    bool truncated = false;   // text was left out (maxLines)
    bool brokeWords = false;  // a word wider than the rectangle was broken between characters
};

class TextLayout {
public:
    explicit TextLayout(const FontRegistry& registry) : shaper_(registry) {}

    // A piece of a broken word holds at most this many bytes, whatever their width: characters
    // that take no room (marks on marks) cannot make one piece cost the whole text.
    static constexpr size_t kMaxLineBytes = 2048;

    LaidOutText Layout(std::string_view text, const TextStyle& style, float width, float height);
    // How many lines of this style can show, wholly or in part, in a rectangle `height` pixels
    // high (at least 1), from the metrics of the style's first face.
    int LinesThatCanShow(const TextStyle& style, float height);
    // Best fit: the layout at the largest pixel size from `minPixelSize` up to style.pixelSize
    // at which the whole text fits the rectangle (nothing left out, no word broken between
    // characters, the block no taller than `height`); when none fits, the layout at
    // `minPixelSize`, cut to the lines that can show. Only the lines that can show are laid out
    // at each size tried (style.maxLines is replaced).
    LaidOutText LayoutToFit(std::string_view text, const TextStyle& style, float width, float height,
                            int minPixelSize);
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

    struct Limits {
        size_t maxLines = 0;  // 0: no limit
        bool truncated = false;
        bool brokeWords = false;
        bool Full(size_t lines) const { return maxLines != 0 && lines >= maxLines; }
    };
    // Returns false when the line limit stopped it before `end`.
    bool LayoutParagraph(std::string_view text, size_t begin, size_t end, const TextStyle& style, float maxWidth,
                         std::vector<Line>& lines, Limits& limits);
    // Splits text[begin, end) into pieces that each fit `maxWidth` (a single unbreakable unit
    // wider than it makes a piece of its own), at most `maxPieces` of them (0: all); returns
    // where it stopped.
    size_t BreakWord(std::string_view text, size_t begin, size_t end, const TextStyle& style, float maxWidth,
                     size_t maxPieces, std::vector<ShapedText>& out);

    // The width of a space in a font at a size, kept from the last paragraph that asked.
    float SpaceWidth(Font& font, int size);

    TextShaper shaper_;
    // Kept between layouts so that their room is reused (a caption that changes lays out anew).
    std::vector<Line> lines_;
    std::vector<ShapedText> parts_;
    Font* spaceFont_ = nullptr;
    int spaceFaces_ = 0;
    int spaceSize_ = 0;
    float spaceWidth_ = 0.0f;
};

}  // namespace kn
