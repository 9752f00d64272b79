/*
 * Turns placed glyphs into an RGBA picture in two passes, then hands the picture to the renderer.
 * The first pass gathers the glyphs of non-colour faces in a one-byte-per-pixel coverage buffer,
 * from which every pixel of the image is written with straight, not premultiplied, alpha. The
 * second pass blends glyphs of colour faces over that result, so they lie above plain glyphs
 * whatever their order in the text. A glyph that fails to load or render is skipped and the rest
 * are still drawn.
 */
#include "engine/text/TextRasterizer.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace kn {
namespace {

// A colour glyph (an emoji) in its own colours, over what is drawn already; `alpha` is the
// text colour's opacity, which it shares. Bitmap strikes are scaled to the text's size by
// averaging the source pixels under each target pixel.
void DrawColorGlyph(Image& image, const PlacedGlyph& g, int pixelSize, float alpha) {
    FontFace& font = *g.face;
    // The pixel size is state of the face, which other text sizes also set, so it is set again
    // before loading.
    font.SetPixelSize(pixelSize);
    FT_Face face = font.face;
    if (FT_Load_Glyph(face, g.glyph, FT_LOAD_COLOR) != 0) return;
    // A glyph loaded from a bitmap strike is already a bitmap; other formats must be rendered
    // first.
    if (face->glyph->format != FT_GLYPH_FORMAT_BITMAP && FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL) != 0)
        return;
    const FT_Bitmap& bitmap = face->glyph->bitmap;
    if (bitmap.pixel_mode != FT_PIXEL_MODE_BGRA || bitmap.width == 0 || bitmap.rows == 0) return;
    const float scale = font.bitmapOnly ? font.bitmapScale : 1.0f;
    const int width = std::max(1, static_cast<int>(std::lround(static_cast<float>(bitmap.width) * scale)));
    const int height = std::max(1, static_cast<int>(std::lround(static_cast<float>(bitmap.rows) * scale)));
    const int left = static_cast<int>(std::lround(g.x + static_cast<float>(face->glyph->bitmap_left) * scale));
    const int top = static_cast<int>(std::lround(g.y - static_cast<float>(face->glyph->bitmap_top) * scale));
    const float step = 1.0f / scale;  // source pixels per target pixel
    for (int row = 0; row < height; ++row) {
        const int y = top + row;
        if (y < 0 || y >= image.height) continue;
        // Target row `row` averages source rows sy0 up to but not including sy1. At scale 0.5 the
        // step is 2, so row 3 reads rows 6 and 7. When enlarging, both ends can truncate to the
        // same row; the clamp then keeps one row, so the sample count is never zero. Columns work
        // the same way.
        const int sy0 = std::min(static_cast<int>(bitmap.rows) - 1, static_cast<int>(static_cast<float>(row) * step));
        const int sy1 = std::clamp(static_cast<int>(static_cast<float>(row + 1) * step), sy0 + 1, static_cast<int>(bitmap.rows));
        for (int col = 0; col < width; ++col) {
            const int x = left + col;
            if (x < 0 || x >= image.width) continue;
            const int sx0 = std::min(static_cast<int>(bitmap.width) - 1, static_cast<int>(static_cast<float>(col) * step));
            const int sx1 = std::clamp(static_cast<int>(static_cast<float>(col + 1) * step), sx0 + 1, static_cast<int>(bitmap.width));
            // Premultiplied BGRA, averaged.
            float sum[4] = {0, 0, 0, 0};
            for (int sy = sy0; sy < sy1; ++sy) {
                const unsigned char* src = bitmap.buffer + static_cast<ptrdiff_t>(sy) * bitmap.pitch;
                for (int sx = sx0; sx < sx1; ++sx)
                    for (int k = 0; k < 4; ++k) sum[k] += src[sx * 4 + k];
            }
            // The sample count times 255, so that dividing a sum by it gives an average from 0 to
            // 1.
            const float n = static_cast<float>((sy1 - sy0) * (sx1 - sx0)) * 255.0f;
            const float sa = sum[3] / n * alpha;
            if (sa <= 0.0f) continue;
            // The source channels already contain their own alpha, so they are scaled by the text
            // opacity alone and not by `sa`.
            const float sr = sum[2] / n * alpha, sg = sum[1] / n * alpha, sb = sum[0] / n * alpha;
            uint8_t* px = image.pixels.data() + (static_cast<size_t>(y) * static_cast<size_t>(image.width) + static_cast<size_t>(x)) * 4;
            const float da = static_cast<float>(px[3]) / 255.0f;
            const float outA = sa + da * (1.0f - sa);
            // Source-over blending: the stored pixel is straight, so it is multiplied by its alpha
            // `da` first, and the sum is divided by `outA` to make it straight again. Half-opaque
            // red over opaque black gives 0.5 / 1, stored as 128. The division is defined because
            // `sa` is above zero here. All three colours must be mixed before px[3] is replaced.
            const auto mix = [&](float source, uint8_t dest) {
                const float premultiplied = source + static_cast<float>(dest) / 255.0f * da * (1.0f - sa);
                return static_cast<uint8_t>(std::lround(std::clamp(premultiplied / outA, 0.0f, 1.0f) * 255.0f));
            };
            px[0] = mix(sr, px[0]);
            px[1] = mix(sg, px[1]);
            px[2] = mix(sb, px[2]);
            px[3] = static_cast<uint8_t>(std::lround(std::clamp(outA, 0.0f, 1.0f) * 255.0f));
        }
    }
}

}  // namespace

Image TextRasterizer::Rasterize(const LaidOutText& text, int width, int height, Color color) {
    Image image;
    Rasterize(text, width, height, color, image);
    return image;
}

void TextRasterizer::Rasterize(const LaidOutText& text, int width, int height, Color color, Image& image) {
    image.width = std::max(width, 0);
    image.height = std::max(height, 0);
    // Every pixel is written below, so the room is only sized, not cleared.
    image.pixels.resize(static_cast<size_t>(image.width) * static_cast<size_t>(image.height) * 4u);
    if (image.Empty()) return;
    static std::vector<uint8_t> coverage;  // main thread only
    // Resets all coverage to zero, since the buffer still holds the previous call's glyphs.
    coverage.assign(static_cast<size_t>(image.width) * static_cast<size_t>(image.height), 0);
    for (const PlacedGlyph& g : text.glyphs) {
        if (!g.face || g.face->color) continue;
        g.face->SetPixelSize(text.pixelSize);
        FT_Face face = g.face->face;
        if (FT_Load_Glyph(face, g.glyph, FT_LOAD_DEFAULT) != 0) continue;
        if (FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL) != 0) continue;
        const FT_Bitmap& bitmap = face->glyph->bitmap;
        if (bitmap.pixel_mode != FT_PIXEL_MODE_GRAY) continue;
        // The pen position is rounded to a whole pixel. FreeType measures bitmap_top upwards from
        // the baseline while y runs down here, hence the subtraction below.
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
                // Two coverages of 128 give 128 + 128 - 64 = 192. The result never exceeds 255,
                // and a fully covered pixel stays at 255.
                dst = static_cast<uint8_t>(dst + c - dst * c / 255);
            }
        }
    }
    // Clamping first keeps components outside 0 to 1 from wrapping in the byte cast.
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
    // This must follow the loop above, which overwrites every pixel and would erase the colour
    // glyphs.
    for (const PlacedGlyph& g : text.glyphs) {
        if (g.face && g.face->color) DrawColorGlyph(image, g, text.pixelSize, alpha);
    }
}

// A failed update falls through to creating a texture, so the returned id can differ from the one
// passed in and callers must go on with the returned one.
TextureId TextRasterizer::Upload(Renderer& renderer, const Image& image, TextureId texture) {
    if (renderer.State(texture) == ResourceState::Valid &&
        renderer.UpdateTexture(texture, image.width, image.height, image.pixels.data()))
        return texture;
    return renderer.MakeTextureFrom(image);
}

}  // namespace kn
