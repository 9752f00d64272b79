#pragma once
// Shaping: UTF-8 text, a font and a pixel size → glyph runs, through HarfBuzz. The text is
// split into runs of one face and one script; each character takes the first face, of the
// font and then of the fallback fonts, that has a glyph for it (marks and joiners stay with
// the character they modify). Runs come in logical order, each run's glyphs in visual order.
// Main thread only; one shaper can be reused for any number of texts.
#include <hb.h>

#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/text/FontRegistry.h"

namespace kn {

struct ShapedGlyph {
    uint32_t glyph = 0;     // glyph index in its run's face; 0 is the face's "missing" glyph
    float advance = 0.0f;   // pixels, along the line
    float offsetX = 0.0f;   // pixels from the pen position
    float offsetY = 0.0f;   // pixels, up
    uint32_t cluster = 0;   // byte offset in the text of the first character it shows
};

struct GlyphRun {
    FontFace* face = nullptr;
    hb_script_t script = HB_SCRIPT_COMMON;
    bool rightToLeft = false;
    uint32_t begin = 0, end = 0;  // byte range in the text
    float advance = 0.0f;
    std::vector<ShapedGlyph> glyphs;
};

struct ShapedText {
    std::vector<GlyphRun> runs;
    float advance = 0.0f;
    bool rightToLeft = false;  // the direction of its first strongly directed run
    size_t GlyphCount() const;
    bool HasMissingGlyphs() const;
};

class TextShaper {
public:
    explicit TextShaper(const FontRegistry& registry);
    ~TextShaper();
    TextShaper(const TextShaper&) = delete;
    TextShaper& operator=(const TextShaper&) = delete;

    ShapedText Shape(std::string_view text, Font& font, int pixelSize);
    // Shapes text[begin, end) with the whole text as context (what joins across the edges).
    ShapedText ShapeRange(std::string_view text, size_t begin, size_t end, Font& font, int pixelSize);

private:
    FontFace* FaceFor(char32_t codePoint, Font& font, const std::vector<Font*>& fallbacks) const;

    const FontRegistry& registry_;
    hb_buffer_t* buffer_;
};

}  // namespace kn
