#include "engine/text/TextLayout.h"

#include <algorithm>
#include <cmath>

#include "engine/text/Utf8.h"

namespace kn {
namespace {

bool IsSpaceByte(char c) { return c == ' ' || c == '\t'; }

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

size_t TextLayout::BreakWord(std::string_view text, size_t begin, size_t end, const TextStyle& style,
                             float maxWidth, size_t maxPieces, std::vector<ShapedText>& out) {
    Font& font = *style.font;
    const int size = SizeOf(style);
    std::vector<size_t> breaks;  // positions after `begin` where a piece may end, found as needed
    size_t pieces = 0;
    while (begin < end && (maxPieces == 0 || pieces < maxPieces)) {
        breaks.clear();
        size_t walk = begin;
        // Finds break positions up to the count-th one (fewer at the end of the word or at a
        // piece of kMaxLineBytes).
        const auto findBreaks = [&](size_t count) {
            while (breaks.size() < count && walk < end && walk - begin < kMaxLineBytes) {
                const char32_t cp = DecodeUtf8(text, walk);
                if (walk < end) {
                    size_t peek = walk;
                    if (!BreakAllowedBefore(cp, DecodeUtf8(text, peek))) continue;
                }
                breaks.push_back(walk);
            }
            if (breaks.empty() && walk > begin) breaks.push_back(walk);  // one piece of kMaxLineBytes
        };
        const auto shapeTo = [&](size_t index) { return shaper_.ShapeRange(text, begin, breaks[index], font, size); };

        // The longest prefix that fits, ending at a break: double the number of break positions
        // tried until a prefix is too wide, then halve the interval. The prefix width grows with
        // its length, so this shapes O(log n) prefixes of about a line each.
        findBreaks(1);
        if (breaks.empty()) break;
        ShapedText best = shapeTo(0);
        size_t fits = 0;
        size_t tooWide = 0;  // 0: none found yet
        if (best.advance <= maxWidth) {
            for (size_t probe = 2;; probe *= 2) {
                findBreaks(probe);
                const size_t index = std::min(probe, breaks.size()) - 1;
                if (index == fits) break;  // no more break positions
                ShapedText shaped = shapeTo(index);
                if (shaped.advance > maxWidth) {
                    tooWide = index;
                    break;
                }
                fits = index;
                best = std::move(shaped);
            }
            while (tooWide != 0 && tooWide - fits > 1) {
                const size_t mid = fits + (tooWide - fits) / 2;
                ShapedText shaped = shapeTo(mid);
                if (shaped.advance > maxWidth) {
                    tooWide = mid;
                } else {
                    fits = mid;
                    best = std::move(shaped);
                }
            }
        }
        // else: a single unit wider than the line is a piece of its own.
        out.push_back(std::move(best));
        begin = breaks[fits];
        ++pieces;
    }
    return begin;
}

float TextLayout::SpaceWidth(Font& font, int size) {
    if (spaceFont_ != &font || spaceSize_ != size || spaceFaces_ != font.FaceCount()) {
        spaceWidth_ = shaper_.Shape(" ", font, size).advance;
        spaceFont_ = &font;
        spaceSize_ = size;
        spaceFaces_ = font.FaceCount();
    }
    return spaceWidth_;
}

bool TextLayout::LayoutParagraph(std::string_view text, size_t begin, size_t end, const TextStyle& style,
                                 float maxWidth, std::vector<Line>& lines, Limits& limits) {
    Font& font = *style.font;
    const int size = SizeOf(style);
    const float spaceWidth = SpaceWidth(font, size);
    const size_t firstLine = lines.size();
    Line line;
    bool placedAny = false;   // in this paragraph
    bool directionKnown = false;
    bool rightToLeft = false;
    bool complete = true;
    const auto finish = [&] {
        for (size_t i = firstLine; i < lines.size(); ++i) lines[i].rightToLeft = rightToLeft;
    };
    size_t pos = begin;
    while (pos < end) {
        // With a line limit, no more text is looked at than the lines left can hold.
        const size_t linesLeft = limits.maxLines == 0 ? 0 : limits.maxLines - lines.size();
        const size_t budget = (linesLeft + 1) * kMaxLineBytes;
        const auto scanLimit = [&](size_t from) { return linesLeft == 0 || end - from <= budget ? end : from + budget; };
        // Spaces and tabs are single bytes, and no byte of a longer UTF-8 sequence equals them.
        const size_t spacesEnd = scanLimit(pos);
        size_t wordStart = pos;
        while (wordStart < spacesEnd && IsSpaceByte(text[wordStart])) ++wordStart;
        const float spaces = static_cast<float>(wordStart - pos) * spaceWidth;
        pos = wordStart;
        if (pos >= end) break;  // trailing spaces take no room
        if (pos == spacesEnd) {  // more spaces than the lines left can show
            complete = false;
            break;
        }
        const size_t scanEnd = scanLimit(pos);
        size_t wordEnd = pos;
        while (wordEnd < scanEnd && !IsSpaceByte(text[wordEnd])) ++wordEnd;

        std::vector<ShapedText>& parts = parts_;
        parts.clear();
        size_t partsEnd = wordEnd;
        // A word longer than a line can hold is broken without shaping it whole first.
        const bool huge = wordEnd - pos > kMaxLineBytes;
        if (!huge || style.noWrap) {
            parts.push_back(shaper_.ShapeRange(text, pos, wordEnd, font, size));
        }
        if (!style.noWrap && (huge || parts.front().advance > maxWidth)) {
            parts.clear();
            partsEnd = BreakWord(text, pos, wordEnd, style, maxWidth, linesLeft, parts);
            if (parts.size() > 1) limits.brokeWords = true;
        }
        if (!directionKnown) {
            for (const GlyphRun& run : parts.front().runs) {
                if (run.script != HB_SCRIPT_COMMON && run.script != HB_SCRIPT_INHERITED) {
                    rightToLeft = parts.front().rightToLeft;
                    directionKnown = true;
                    break;
                }
            }
        }
        for (size_t i = 0; i < parts.size(); ++i) {
            // Spaces count before a word's first part; a wrapped line starts at its edge, but
            // a paragraph's leading spaces stay.
            float gap = i == 0 ? spaces : 0.0f;
            if (!style.noWrap && !line.pieces.empty() && line.width + gap + parts[i].advance > maxWidth) {
                lines.push_back(std::move(line));
                line = Line{};
                if (limits.Full(lines.size())) {
                    limits.truncated = true;
                    finish();
                    return false;
                }
            }
            if (line.pieces.empty() && placedAny) gap = 0.0f;
            line.width += gap + parts[i].advance;
            line.pieces.push_back({std::move(parts[i]), gap});
            placedAny = true;
        }
        if (partsEnd < wordEnd || (wordEnd == scanEnd && scanEnd < end)) {  // the line limit stopped it
            complete = false;
            break;
        }
        pos = wordEnd;
    }
    lines.push_back(std::move(line));  // an empty paragraph is an empty line
    if (!complete) limits.truncated = true;
    finish();
    return complete;
}

int TextLayout::LinesThatCanShow(const TextStyle& style, float height) {
    if (!style.font || style.font->FaceCount() == 0) return 1;
    FontFace& primary = style.font->Face(0);
    primary.SetPixelSize(SizeOf(style));
    float lineHeight = static_cast<float>(primary.face->size->metrics.height) / 64.0f;
    lineHeight *= style.lineSpacing > 0.0f ? style.lineSpacing : 1.0f;
    if (!(lineHeight > 0.0f) || !(height > 0.0f)) return 1;
    // One more than whole lines can fill: a part of a line shows at each edge.
    const float lines = std::ceil(height / lineHeight) + 1.0f;
    return lines >= 100000.0f ? 100000 : static_cast<int>(lines);
}

LaidOutText TextLayout::LayoutToFit(std::string_view text, const TextStyle& style, float width, float height,
                                    int minPixelSize) {
    const int largest = SizeOf(style);
    const int smallest = std::clamp(minPixelSize, 1, largest);
    TextStyle sized = style;
    const auto layoutAt = [&](int pixelSize) {
        sized.pixelSize = pixelSize;
        sized.maxLines = LinesThatCanShow(sized, height);
        return Layout(text, sized, width, height);
    };
    const auto fits = [&](const LaidOutText& laid) {
        if (laid.truncated || laid.brokeWords || laid.blockHeight > height + 0.5f) return false;
        for (const TextLine& line : laid.lines)
            if (line.width > width + 0.5f) return false;
        return true;
    };
    LaidOutText laid = layoutAt(largest);
    if (fits(laid) || largest == smallest) return laid;
    // Fitting only gets easier as the size shrinks: search the largest size that fits.
    int lo = smallest, hi = largest - 1;
    bool found = false;
    LaidOutText best;
    while (lo <= hi) {
        const int mid = lo + (hi - lo) / 2;
        LaidOutText trial = layoutAt(mid);
        if (fits(trial)) {
            best = std::move(trial);
            found = true;
            lo = mid + 1;
        } else {
            hi = mid - 1;
        }
    }
    if (found) return best;
    return layoutAt(smallest);
}

LaidOutText TextLayout::Layout(std::string_view text, const TextStyle& style, float width, float height) {
    LaidOutText out;
    if (!style.font || style.font->FaceCount() == 0) return out;
    const int size = SizeOf(style);
    out.pixelSize = size;
    std::vector<Line>& lines = lines_;
    lines.clear();
    Limits limits;
    limits.maxLines = style.maxLines > 0 ? static_cast<size_t>(style.maxLines) : 0;
    for (size_t begin = 0; begin <= text.size();) {
        size_t end = text.find('\n', begin);
        if (end == std::string_view::npos) end = text.size();
        if (!LayoutParagraph(text, begin, end, style, width, lines, limits)) break;
        if (end == text.size()) break;
        if (limits.Full(lines.size())) {
            limits.truncated = true;
            break;
        }
        begin = end + 1;
    }
    if (text.empty()) lines.clear();
    out.truncated = limits.truncated;
    out.brokeWords = limits.brokeWords;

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
    size_t glyphCount = 0;
    for (const Line& line : lines)
        for (const Piece& piece : line.pieces) glyphCount += piece.shaped.GlyphCount();
    out.glyphs.reserve(glyphCount);
    out.lines.reserve(lines.size());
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
