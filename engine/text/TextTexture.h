#pragma once
// A caption kept as a texture: the state a text element holds (text, font, size, colour,
// alignment, rectangle size), laid out and drawn again only when something changed. Owns its
// texture and destroys it with itself. The registry and renderer must outlive it. Main thread.
#include <string>
#include <string_view>

#include "engine/render/Renderer.h"
#include "engine/text/TextLayout.h"

namespace kn {

class TextTexture {
public:
    TextTexture(Renderer& renderer, const FontRegistry& registry);
    ~TextTexture();
    TextTexture(const TextTexture&) = delete;
    TextTexture& operator=(const TextTexture&) = delete;

    void SetText(std::string_view text);
    void SetFont(Font* font);
    void SetPixelSize(int pixels);
    void SetColor(Color color);
    void SetAlignment(HorizontalAlign horizontal, VerticalAlign vertical);
    void SetLineSpacing(float spacing);
    // The rectangle in pixels; the texture has this size.
    void SetSize(int width, int height);

    // Brings the texture up to date and returns it; none while the size is empty or no font
    // is set. A colour change alone draws again without laying out again.
    TextureId Update();

    const std::string& Text() const { return text_; }
    const TextStyle& Style() const { return style_; }
    Color GetColor() const { return color_; }
    const LaidOutText& Layout() const { return laidOut_; }
    // Times Update() laid the text out / drew it (what a cache is for).
    int LayoutCount() const { return layoutCount_; }
    int DrawCount() const { return drawCount_; }

private:
    Renderer& renderer_;
    TextLayout layout_;
    std::string text_;
    TextStyle style_;
    Color color_ = Color::White();
    int width_ = 0, height_ = 0;
    bool layoutDirty_ = true, drawDirty_ = true;
    LaidOutText laidOut_;
    Image pixels_;
    TextureId texture_;
    int layoutCount_ = 0, drawCount_ = 0;
};

}  // namespace kn
