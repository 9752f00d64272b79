#include "engine/text/Font.h"

#include <hb-ft.h>

namespace kn {

void FontFace::SetPixelSize(int pixels) {
    if (pixels == pixelSize) return;
    FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(pixels));
    hb_ft_font_changed(shaper);
    pixelSize = pixels;
}

Font::~Font() {
    for (auto& f : faces_) {
        hb_font_destroy(f->shaper);
        FT_Done_Face(f->face);
    }
}

int Font::FaceFor(char32_t codePoint) const {
    for (size_t i = 0; i < faces_.size(); ++i)
        if (faces_[i]->HasGlyph(codePoint)) return static_cast<int>(i);
    return -1;
}

void Font::AddFace(FT_Face face, std::string path) {
    auto f = std::make_unique<FontFace>();
    f->face = face;
    f->path = std::move(path);
    // hb_ft_font_create (not _referenced): the face outlives the HarfBuzz font, both owned here.
    f->shaper = hb_ft_font_create(face, nullptr);
    f->SetPixelSize(16);
    faces_.push_back(std::move(f));
}

}  // namespace kn
