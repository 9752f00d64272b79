#pragma once
// Draws laid-out text into a picture of the layout rectangle's size: every pixel carries the
// text colour, its alpha is the colour's alpha times the glyph coverage, so pixels off the
// glyphs are fully transparent and edges blend without dark fringes. Colour glyphs (emoji)
// keep their own colours and take only the colour's opacity. Glyphs beyond the rectangle are
// clipped. Main thread only.
#include "engine/render/Color.h"
#include "engine/render/Image.h"
#include "engine/render/Renderer.h"
#include "engine/text/TextLayout.h"

namespace kn {

class TextRasterizer {
public:
    static Image Rasterize(const LaidOutText& text, int width, int height, Color color);
    // The same into `out`, reusing its pixels' room (and a coverage buffer kept for the next
    // call): a text that changes allocates only when it needs more room than any before it.
    static void Rasterize(const LaidOutText& text, int width, int height, Color color, Image& out);
    // Puts the picture into `texture` (resized when needed), or a new texture when that is not
    // valid; returns the texture that now holds it.
    static TextureId Upload(Renderer& renderer, const Image& image, TextureId texture = {});
};

}  // namespace kn
