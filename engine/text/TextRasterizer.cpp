#include "engine/text/TextRasterizer.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace kn {

Image TextRasterizer::Rasterize(const LaidOutText& text, int width, int height, Color color) {
    Image image = Image::Blank(std::max(width, 0), std::max(height, 0));
    if (image.Empty()) return image;
    std::vector<uint8_t> coverage(static_cast<size_t>(image.width) * static_cast<size_t>(image.height), 0);
    for (const PlacedGlyph& g : text.glyphs) {
        if (!g.face) continue;
        g.face->SetPixelSize(text.pixelSize);
        FT_Face face = g.face->face;
        if (FT_Load_Glyph(face, g.glyph, FT_LOAD_DEFAULT) != 0) continue;
        if (FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL) != 0) continue;
        const FT_Bitmap& bitmap = face->glyph->bitmap;
        if (bitmap.pixel_mode != FT_PIXEL_MODE_GRAY) continue;
        const int left = static_cast<int>(std::lround(g.x)) + face->glyph->bitmap_left;
        const int top = static_cast<int>(std::lround(g.y)) - face->glyph->bitmap_top;
        for (int row = 0; row < static_cast<int>(bitmap.rows); ++row) {
            const int y = top + row;
            if (y < 0 || y >= image.height) continue;
            const unsigned char* src = bitmap.buffer + static_cast<ptrdiff_t>(row) * bitmap.pitch;
            for (int col = 0; col < static_cast<int>(bitmap.width); ++col) {
                const int x = left + col;
                if (x < 0 || x >= image.width) continue;
                uint8_t& dst = coverage[static_cast<size_t>(y) * static_cast<size_t>(image.width) + static_cast<size_t>(x)];
                // Overlapping glyphs (marks, conjuncts) combine like layered ink.
                const int c = src[col];
                dst = static_cast<uint8_t>(dst + c - dst * c / 255);
            }
        }
    }
    const auto channel = [](float v) { return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
    const uint8_t r = channel(color.r), gr = channel(color.g), b = channel(color.b);
    const float alpha = std::clamp(color.a, 0.0f, 1.0f);
    for (size_t i = 0; i < coverage.size(); ++i) {
        uint8_t* px = image.pixels.data() + i * 4;
        px[0] = r;
        px[1] = gr;
        px[2] = b;
        px[3] = static_cast<uint8_t>(std::lround(static_cast<float>(coverage[i]) * alpha));
    }
    return image;
}

TextureId TextRasterizer::Upload(Renderer& renderer, const Image& image, TextureId texture) {
    if (renderer.State(texture) == ResourceState::Valid &&
        renderer.UpdateTexture(texture, image.width, image.height, image.pixels.data()))
        return texture;
    return renderer.MakeTextureFrom(image);
}

}  // namespace kn
