#pragma once
// A text element: a string drawn in its RectTransform's rectangle with a named font, a size,
// a colour and an alignment. The text is laid out and rasterised into a texture of the
// rectangle's size in target pixels whenever the text, font, size, alignment or the
// rectangle's pixel size changed since the last draw; otherwise drawing reuses the texture
// (no allocation per frame). The glyphs are rasterised white and tinted with `color`, so a
// colour change costs nothing.
//
// Fonts come from one process-wide registry (SetFonts, or the theme fonts loaded on first use
// from FontRegistry::DefaultDirectory()). A font name the registry lacks falls back to the
// registry's fallback font, logged once per element and name. Main thread only.
#include <memory>
#include <string>

#include "engine/render/Handles.h"
#include "engine/text/TextLayout.h"
#include "engine/ui/Graphic.h"

namespace kn {

class Renderer;
class FontRegistry;

class UiText : public ComponentBase<UiText, Graphic> {
public:
    std::string text;
    std::string fontName = "notosans";
    float fontSize = 14.0f;  // pixels per em, in layer units (scaled with the layer)
    HorizontalAlign horizontalAlignment = HorizontalAlign::Left;
    VerticalAlign verticalAlignment = VerticalAlign::Top;
    // Best fit: text that does not fit its rectangle at fontSize is drawn at the largest size
    // down to minFontSize (layer units) at which it fits whole; below that it is cut to the
    // lines that show and clipped. Off: drawn at fontSize, clipped at the rectangle.
    bool bestFit = false;
    float minFontSize = 10.0f;

    // No text is drawn with an em larger than this many target pixels (a quarter of a 1080 x
    // 1920 screen's height and then some): larger sizes show a letter or two and cost seconds
    // and gigabytes to rasterise. A larger size is cut to it and logged.
    static constexpr int kMaxPixelSize = 512;

    UiText() = default;
    UiText(const UiText& other);  // copies the settings, never the texture
    ~UiText() override;
    std::string TypeName() const override { return "UiText"; }

    bool BuildQuad(Quad& quad) const override;

    // The texture of the last rasterisation (none before the first draw or for empty text).
    TextureId texture() const { return texture_; }
    // How many times the text was rasterised; for tests of the change detection.
    int rasterCount() const { return rasterCount_; }
    // The pixel size of the last rasterisation (after the bound and best fit; 0 before any).
    int drawnPixelSize() const { return drawnPixelSize_; }

    // The registry every UiText uses from now on (not owned; null goes back to the default).
    static void SetFonts(FontRegistry* registry);
    static FontRegistry& Fonts();

private:
    struct Key {
        std::string text;
        std::string fontName;
        int pixelSize = 0;
        int minPixelSize = 0;  // 0: no best fit
        HorizontalAlign horizontal = HorizontalAlign::Left;
        VerticalAlign vertical = VerticalAlign::Top;
        int width = 0, height = 0;
        bool valid = false;
    };
    bool Matches(int pixelSize, int minPixelSize, int width, int height) const;
    void Rasterize(Renderer& renderer, int pixelSize, int minPixelSize, int width, int height) const;
    // fontSize (or minFontSize) in target pixels, at least 1, at most kMaxPixelSize.
    int PixelSizeOf(float size, float scale, bool logCut) const;

    mutable Key key_;
    mutable TextureId texture_;
    mutable Renderer* owner_ = nullptr;  // the renderer that made texture_
    mutable std::unique_ptr<TextLayout> layout_;
    mutable std::string warnedFont_;
    mutable int rasterCount_ = 0;
    mutable int drawnPixelSize_ = 0;
    mutable float warnedSize_ = 0.0f;  // the last size logged as cut
};

}  // namespace kn
