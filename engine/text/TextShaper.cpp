/*
 * Cuts a byte range of UTF-8 text into runs and has HarfBuzz turn each run into positioned glyphs.
 * ShapeRange does the work and Shape is the same call over the whole text: a first pass decodes
 * the characters and picks a face for each, a second shapes the finished runs one by one. The
 * second pass reuses the single buffer_ that the shaper owns. Runs hold pointers to the fonts'
 * faces, so the fonts must outlive the result.
 */
#include "engine/text/TextShaper.h"

#include "engine/text/Utf8.h"

namespace kn {
namespace {

// Spaces, digits and most punctuation have no script of their own, so they neither break a run nor
// decide its direction.
bool IsRealScript(hb_script_t script) {
    return script != HB_SCRIPT_COMMON && script != HB_SCRIPT_INHERITED && script != HB_SCRIPT_UNKNOWN;
}

// Characters that belong to the face of the character before them.
bool Clings(hb_unicode_funcs_t* unicode, char32_t cp) {
    // The two joiners are format characters, not marks, so the category test alone would miss
    // them.
    const hb_unicode_general_category_t category = hb_unicode_general_category(unicode, cp);
    return category == HB_UNICODE_GENERAL_CATEGORY_NON_SPACING_MARK ||
           category == HB_UNICODE_GENERAL_CATEGORY_SPACING_MARK ||
           category == HB_UNICODE_GENERAL_CATEGORY_ENCLOSING_MARK || cp == 0x200C || cp == 0x200D ||
           (cp >= 0xFE00 && cp <= 0xFE0F);
}

}  // namespace

size_t ShapedText::GlyphCount() const {
    size_t count = 0;
    for (const GlyphRun& run : runs) count += run.glyphs.size();
    return count;
}

bool ShapedText::HasMissingGlyphs() const {
    for (const GlyphRun& run : runs)
        for (const ShapedGlyph& g : run.glyphs)
            if (g.glyph == 0) return true;
    return false;
}

TextShaper::TextShaper(const FontRegistry& registry) : registry_(registry), buffer_(hb_buffer_create()) {}

TextShaper::~TextShaper() { hb_buffer_destroy(buffer_); }

// When no font has the character, the font's first face is used, so the gap shows up as glyph 0
// and HasMissingGlyphs can report it. Null comes back only for a font without faces, which
// ShapeRange has already turned away.
FontFace* TextShaper::FaceFor(char32_t cp, Font& font, const std::vector<Font*>& fallbacks) const {
    if (const int i = font.FaceFor(cp); i >= 0) return &font.Face(i);
    for (Font* fallback : fallbacks)
        if (const int i = fallback->FaceFor(cp); i >= 0) return &fallback->Face(i);
    return font.FaceCount() > 0 ? &font.Face(0) : nullptr;
}

ShapedText TextShaper::Shape(std::string_view text, Font& font, int pixelSize) {
    return ShapeRange(text, 0, text.size(), font, pixelSize);
}

ShapedText TextShaper::ShapeRange(std::string_view text, size_t begin, size_t end, Font& font, int pixelSize) {
    ShapedText out;
    // begin should lie on a character boundary, since decoding starts there.
    if (font.FaceCount() == 0 || begin >= end || end > text.size()) return out;
    const std::vector<Font*>& fallbacks = registry_.Fallbacks();
    hb_unicode_funcs_t* unicode = hb_unicode_funcs_get_default();

    // Itemise into runs of one face and one script.
    for (size_t pos = begin; pos < end;) {
        const size_t at = pos;
        const char32_t cp = DecodeUtf8(text, pos);
        const hb_script_t script = hb_unicode_script(unicode, cp);
        GlyphRun* current = out.runs.empty() ? nullptr : &out.runs.back();
        FontFace* face = nullptr;
        // A clinging character stays even if the face lacks it, because HarfBuzz can place a mark
        // on its base only within one run. A neutral one stays if the face has it, so a space
        // between two fallback words does not split them.
        if (current && (Clings(unicode, cp) || (!IsRealScript(script) && current->face->HasGlyph(cp))))
            face = current->face;
        else
            face = FaceFor(cp, font, fallbacks);
        const bool scriptBreak = current && IsRealScript(script) && IsRealScript(current->script) &&
                                 script != current->script;
        if (!current || face != current->face || scriptBreak) {
            GlyphRun run;
            run.face = face;
            run.script = script;
            run.begin = static_cast<uint32_t>(at);
            out.runs.push_back(std::move(run));
            current = &out.runs.back();
        } else if (!IsRealScript(current->script) && IsRealScript(script)) {
            // A run opened by neutral characters takes the first real script that follows in the
            // same face: "(abc" becomes one Latin run.
            current->script = script;
        }
        current->end = static_cast<uint32_t>(pos);
    }

    bool directionKnown = false;
    for (GlyphRun& run : out.runs) {
        run.face->SetPixelSize(pixelSize);
        hb_buffer_clear_contents(buffer_);
        // HarfBuzz gets the whole text plus the run's range, so letters join correctly across run
        // edges and clusters count bytes from the start of the text, not of the run.
        hb_buffer_add_utf8(buffer_, text.data(), static_cast<int>(text.size()), run.begin,
                           static_cast<int>(run.end - run.begin));
        const hb_direction_t direction =
            IsRealScript(run.script) ? hb_script_get_horizontal_direction(run.script) : HB_DIRECTION_LTR;
        run.rightToLeft = direction == HB_DIRECTION_RTL;
        // Some scripts have no fixed horizontal direction; whatever is not right-to-left is shaped
        // left-to-right.
        hb_buffer_set_direction(buffer_, run.rightToLeft ? HB_DIRECTION_RTL : HB_DIRECTION_LTR);
        hb_buffer_set_script(buffer_, run.script);
        hb_buffer_set_language(buffer_, hb_language_get_default());
        hb_shape(run.face->shaper, buffer_, nullptr, 0);
        unsigned count = 0;
        const hb_glyph_info_t* infos = hb_buffer_get_glyph_infos(buffer_, &count);
        const hb_glyph_position_t* positions = hb_buffer_get_glyph_positions(buffer_, &count);
        run.glyphs.resize(count);
        for (unsigned i = 0; i < count; ++i) {
            ShapedGlyph& g = run.glyphs[i];
            // After shaping, this field holds a glyph index, no longer a character.
            g.glyph = infos[i].codepoint;
            g.cluster = infos[i].cluster;
            // Positions are in 1/64 pixel: 640 becomes 10 pixels.
            g.advance = static_cast<float>(positions[i].x_advance) / 64.0f;
            g.offsetX = static_cast<float>(positions[i].x_offset) / 64.0f;
            g.offsetY = static_cast<float>(positions[i].y_offset) / 64.0f;
            run.advance += g.advance;
        }
        out.advance += run.advance;
        // Runs that stayed neutral are skipped; if all did, the text counts as left-to-right.
        if (!directionKnown && IsRealScript(run.script)) {
            out.rightToLeft = run.rightToLeft;
            directionKnown = true;
        }
    }
    return out;
}

}  // namespace kn
