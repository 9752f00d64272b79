#include "engine/text/TextLayout.h"

#include <algorithm>
#include <cmath>

#include "engine/text/Utf8.h"

namespace kn {
namespace {

bool IsSpace(char32_t cp) { return cp == U' ' || cp == U'\t'; }

int SizeOf(const TextStyle& style) { return style.pixelSize > 0 ? style.pixelSize : 16; }

// A word may break before `cp` unless cp is a mark or joins the character before it.
bool BreakAllowedBefore(char32_t previous, char32_t cp) {
    hb_unicode_funcs_t* unicode = hb_unicode_funcs_get_default();
    const auto category = hb_unicode_general_category(unicode, cp);
    if (category == HB_UNICODE_GENERAL_CATEGORY_NON_SPACING_MARK ||
        category == HB_UNICODE_GENERAL_CATEGORY_SPACING_MARK ||
        category == HB_UNICODE_GENERAL_CATEGORY_ENCLOSING_MARK)
        return false;
    if (cp == 0x200C || cp == 0x200D || previous == 0x200C || previous == 0x200D) return false;
    return hb_unicode_combining_class(unicode, previous) != HB_UNICODE_COMBINING_CLASS_VIRAMA;
}

}  // namespace

void TextLayout::BreakWord(std::string_view text, size_t begin, size_t end, const TextStyle& style, float maxWidth,
                           std::vector<ShapedText>& out) {
    Font& font = *style.font;
    const int size = SizeOf(style);
    while (begin < end) {
        // The longest prefix that fits, at an allowed break; at least one breakable unit.
        size_t best = 0;
        ShapedText bestShape;
        for (size_t pos = begin; pos < end;) {
            const char32_t cp = DecodeUtf8(text, pos);
            if (pos < end) {
                size_t peek = pos;
                if (!BreakAllowedBefore(cp, DecodeUtf8(text, peek))) continue;
            }
            ShapedText prefix = shaper_.ShapeRange(text, begin, pos, font, size);
            if (prefix.advance > maxWidth && best != 0) break;
            best = pos;
            bestShape = std::move(prefix);
            if (bestShape.advance > maxWidth) break;  // a single unit wider than the line
        }
        out.push_back(std::move(bestShape));
        begin = best;
    }
}

void TextLayout::LayoutParagraph(std::string_view text, size_t begin, size_t end, const TextStyle& style,
                                 float maxWidth, std::vector<Line>& lines) {
    Font& font = *style.font;
    const int size = SizeOf(style);
    const float spaceWidth = shaper_.Shape(" ", font, size).advance;
    Line line;
    bool placedAny = false;   // in this paragraph
    bool directionKnown = false;
    bool rightToLeft = false;
    size_t pos = begin;
    while (pos < end) {
        float spaces = 0.0f;
        for (size_t p = pos; p < end && IsSpace(DecodeUtf8(text, p));) {
            spaces += spaceWidth;
            pos = p;
        }
        if (pos >= end) break;  // trailing spaces take no room
        size_t wordEnd = pos;
        for (size_t p = pos; p < end && !IsSpace(DecodeUtf8(text, p));) wordEnd = p;

        ShapedText word = shaper_.ShapeRange(text, pos, wordEnd, font, size);
        if (!directionKnown) {
            for (const GlyphRun& run : word.runs) {
                if (run.script != HB_SCRIPT_COMMON && run.script != HB_SCRIPT_INHERITED) {
                    rightToLeft = word.rightToLeft;
                    directionKnown = true;
                    break;
                }
            }
        }
        std::vector<ShapedText> parts;
        if (!style.noWrap && word.advance > maxWidth)
            BreakWord(text, pos, wordEnd, style, maxWidth, parts);
        else
            parts.push_back(std::move(word));
        for (size_t i = 0; i < parts.size(); ++i) {
            // Spaces count before a word's first part; a wrapped line starts at its edge, but
            // a paragraph's leading spaces stay.
            float gap = i == 0 ? spaces : 0.0f;
            if (!style.noWrap && !line.pieces.empty() && line.width + gap + parts[i].advance > maxWidth) {
                lines.push_back(std::move(line));
                line = Line{};
            }
            if (line.pieces.empty() && placedAny) gap = 0.0f;
            line.width += gap + parts[i].advance;
            line.pieces.push_back({std::move(parts[i]), gap});
            placedAny = true;
        }
        pos = wordEnd;
    }
    lines.push_back(std::move(line));  // an empty paragraph is an empty line
    lines.back().rightToLeft = rightToLeft;
}

LaidOutText TextLayout::Layout(std::string_view text, const TextStyle& style, float width, float height) {
    LaidOutText out;
    if (!style.font || style.font->FaceCount() == 0) return out;
    const int size = SizeOf(style);
    out.pixelSize = size;
    std::vector<Line> lines;
    for (size_t begin = 0; begin <= text.size();) {
        size_t end = text.find('\n', begin);
        if (end == std::string_view::npos) end = text.size();
        const size_t before = lines.size();
        LayoutParagraph(text, begin, end, style, width, lines);
        const bool rtl = lines.back().rightToLeft;
        for (size_t i = before; i < lines.size(); ++i) lines[i].rightToLeft = rtl;
        begin = end + 1;
        if (end == text.size()) break;
    }
    if (text.empty()) lines.clear();

    // Metrics of every face the block uses, so tall scripts are not clipped.
    FontFace& primary = style.font->Face(0);
    primary.SetPixelSize(size);
    auto account = [&](FontFace* face) {
        const FT_Size_Metrics& m = face->face->size->metrics;
        out.ascent = std::max(out.ascent, static_cast<float>(m.ascender) / 64.0f);
        out.descent = std::max(out.descent, static_cast<float>(-m.descender) / 64.0f);
        out.lineHeight = std::max(out.lineHeight, static_cast<float>(m.height) / 64.0f);
    };
    account(&primary);
    for (const Line& line : lines)
        for (const Piece& piece : line.pieces)
            for (const GlyphRun& run : piece.shaped.runs) account(run.face);
    out.lineHeight *= style.lineSpacing > 0.0f ? style.lineSpacing : 1.0f;

    const float blockHeight =
        lines.empty() ? 0.0f : out.ascent + out.descent + static_cast<float>(lines.size() - 1) * out.lineHeight;
    out.blockHeight = blockHeight;
    switch (style.vertical) {
        case VerticalAlign::Top: out.blockTop = 0.0f; break;
        case VerticalAlign::Middle: out.blockTop = (height - blockHeight) / 2.0f; break;
        case VerticalAlign::Bottom: out.blockTop = height - blockHeight; break;
    }
    for (size_t i = 0; i < lines.size(); ++i) {
        const Line& line = lines[i];
        TextLine placed;
        placed.width = line.width;
        placed.baseline = std::round(out.blockTop + out.ascent + static_cast<float>(i) * out.lineHeight);
        switch (style.horizontal) {
            case HorizontalAlign::Left: placed.left = 0.0f; break;
            case HorizontalAlign::Center: placed.left = std::round((width - line.width) / 2.0f); break;
            case HorizontalAlign::Right: placed.left = width - line.width; break;
        }
        placed.firstGlyph = out.glyphs.size();
        // Pieces in visual order: right-to-left lines run from the right edge.
        float x = line.rightToLeft ? placed.left + line.width : placed.left;
        for (const Piece& piece : line.pieces) {
            float pen;
            if (line.rightToLeft) {
                x -= piece.gapBefore + piece.shaped.advance;
                pen = x;
            } else {
                x += piece.gapBefore;
                pen = x;
                x += piece.shaped.advance;
            }
            const auto place = [&](const GlyphRun& run) {
                for (const ShapedGlyph& g : run.glyphs) {
                    out.glyphs.push_back({run.face, g.glyph, pen + g.offsetX, placed.baseline - g.offsetY, g.cluster});
                    pen += g.advance;
                }
            };
            if (line.rightToLeft)
                for (auto run = piece.shaped.runs.rbegin(); run != piece.shaped.runs.rend(); ++run) place(*run);
            else
                for (const GlyphRun& run : piece.shaped.runs) place(run);
        }
        placed.glyphCount = out.glyphs.size() - placed.firstGlyph;
        out.lines.push_back(placed);
    }
    return out;
}

}  // namespace kn
