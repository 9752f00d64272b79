/*
 * Keeps a caption's settings and redraws its texture on demand. Setters store a value and raise a
 * flag only if it differs; Update then lays out and draws as the flags ask, so many changes
 * between two updates cost one pass.
 */
#include "engine/text/TextTexture.h"

#include "engine/text/TextRasterizer.h"

namespace kn {

TextTexture::TextTexture(Renderer& renderer, const FontRegistry& registry) : renderer_(renderer), layout_(registry) {}

TextTexture::~TextTexture() {
    if (texture_) renderer_.DestroyTexture(texture_);
}

void TextTexture::SetText(std::string_view text) {
    if (text == text_) return;
    text_ = std::string(text);
    layoutDirty_ = true;
}

void TextTexture::SetFont(Font* font) {
    if (font == style_.font) return;
    style_.font = font;
    layoutDirty_ = true;
}

void TextTexture::SetPixelSize(int pixels) {
    if (pixels == style_.pixelSize) return;
    style_.pixelSize = pixels;
    layoutDirty_ = true;
}

void TextTexture::SetColor(Color color) {
    if (color == color_) return;
    color_ = color;
    drawDirty_ = true;
}

void TextTexture::SetAlignment(HorizontalAlign horizontal, VerticalAlign vertical) {
    if (horizontal == style_.horizontal && vertical == style_.vertical) return;
    style_.horizontal = horizontal;
    style_.vertical = vertical;
    layoutDirty_ = true;
}

void TextTexture::SetLineSpacing(float spacing) {
    if (spacing == style_.lineSpacing) return;
    style_.lineSpacing = spacing;
    layoutDirty_ = true;
}

void TextTexture::SetSize(int width, int height) {
    if (width == width_ && height == height_) return;
    width_ = width;
    height_ = height;
    layoutDirty_ = true;
}

TextureId TextTexture::Update() {
    // The flags stay raised here, so the first Update with a usable size and font picks up
    // whatever changed meanwhile.
    if (width_ <= 0 || height_ <= 0 || !style_.font) return {};
    if (layoutDirty_) {
        laidOut_ = layout_.Layout(text_, style_, static_cast<float>(width_), static_cast<float>(height_));
        ++layoutCount_;
        layoutDirty_ = false;
        // A new layout must be drawn too; a colour change raises only this flag and reuses
        // laidOut_.
        drawDirty_ = true;
    }
    // Without a texture, drawing is tried again on each call, even if nothing changed.
    if (drawDirty_ || !texture_) {
        pixels_ = TextRasterizer::Rasterize(laidOut_, width_, height_, color_);
        texture_ = TextRasterizer::Upload(renderer_, pixels_, texture_);
        ++drawCount_;
        drawDirty_ = false;
    }
    return texture_;
}

}  // namespace kn
