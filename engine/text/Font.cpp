#include "engine/text/Font.h"

#include <hb-ft.h>

#include <cmath>

namespace kn {

namespace {

FT_Pos Scaled(FT_Pos value, float scale) { return static_cast<FT_Pos>(std::lround(static_cast<float>(value) * scale)); }

}  // namespace

void FontFace::SetPixelSize(int pixels) {
    if (pixels == pixelSize) return;
    if (!bitmapOnly) {
        FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(pixels));
        hb_ft_font_changed(shaper);
        pixelSize = pixels;
        return;
    }
    // The smallest strike at least this large (sharpest when scaled down), else the largest.
    const FT_Pos wanted = static_cast<FT_Pos>(pixels) * 64;
    int best = 0;
    for (int i = 1; i < face->num_fixed_sizes; ++i) {
        const FT_Pos size = face->available_sizes[i].y_ppem;
        const FT_Pos bestSize = face->available_sizes[best].y_ppem;
        if ((size >= wanted && (bestSize < wanted || size < bestSize)) || (bestSize < wanted && size > bestSize)) best = i;
    }
    FT_Select_Size(face, best);
    const float strike = static_cast<float>(face->size->metrics.y_ppem);
    bitmapScale = strike > 0.0f ? static_cast<float>(pixels) / strike : 1.0f;
    FT_Size_Metrics& m = face->size->metrics;
    m.ascender = Scaled(m.ascender, bitmapScale);
    m.descender = Scaled(m.descender, bitmapScale);
    m.height = Scaled(m.height, bitmapScale);
    m.max_advance = Scaled(m.max_advance, bitmapScale);
    m.x_ppem = m.y_ppem = static_cast<FT_UShort>(pixels);
    // Advances come from the font's own tables, scaled to the asked size (26.6 pixels).
    hb_font_set_scale(shaper, pixels * 64, pixels * 64);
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
    f->color = FT_HAS_COLOR(face);
    f->bitmapOnly = !FT_IS_SCALABLE(face) && FT_HAS_FIXED_SIZES(face);
    if (f->bitmapOnly) {
        // HarfBuzz's own font functions: FreeType's would report the strike's sizes, not ours.
        hb_face_t* hbFace = hb_ft_face_create_referenced(face);
        f->shaper = hb_font_create(hbFace);
        hb_face_destroy(hbFace);
    } else {
        // hb_ft_font_create (not _referenced): the face outlives the HarfBuzz font, both owned here.
        f->shaper = hb_ft_font_create(face, nullptr);
    }
    f->SetPixelSize(16);
    faces_.push_back(std::move(f));
}

}  // namespace kn
