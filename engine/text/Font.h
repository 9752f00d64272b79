#pragma once
// A font: a name and an ordered set of faces (files), e.g. a family's Latin file followed by
// its Latin-extended subset. A character is drawn with the first face that has a glyph for it.
// Owned by the FontRegistry; main thread only (faces are resized while shaping).
#include <ft2build.h>
#include FT_FREETYPE_H
#include <hb.h>

#include <memory>
#include <string>
#include <vector>

namespace kn {

struct FontFace {
    FT_Face face = nullptr;
    hb_font_t* shaper = nullptr;
    std::string path;
    int pixelSize = 0;  // size the face is currently set to
    // Colour glyphs (emoji): drawn in their own colours, not in the text's. A colour face may
    // hold only bitmaps at fixed sizes: then the nearest strike is chosen and its bitmaps are
    // scaled by `bitmapScale` to the asked size; the face's size metrics read at that size.
    bool color = false;
    bool bitmapOnly = false;
    float bitmapScale = 1.0f;

    // Sets the face (and its HarfBuzz font) to `pixels` per em if it is not already.
    void SetPixelSize(int pixels);
    bool HasGlyph(char32_t codePoint) const { return FT_Get_Char_Index(face, codePoint) != 0; }
};

class Font {
public:
    explicit Font(std::string name) : name_(std::move(name)) {}
    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    const std::string& Name() const { return name_; }
    int FaceCount() const { return static_cast<int>(faces_.size()); }
    FontFace& Face(int index) { return *faces_[static_cast<size_t>(index)]; }
    // Index of the first face with a glyph for the character, or -1.
    int FaceFor(char32_t codePoint) const;

    // Takes ownership of an opened FreeType face.
    void AddFace(FT_Face face, std::string path);

private:
    std::string name_;
    std::vector<std::unique_ptr<FontFace>> faces_;
};

}  // namespace kn
