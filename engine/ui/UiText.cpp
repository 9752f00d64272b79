#include "engine/ui/UiText.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>

#include "engine/log/Log.h"
#include "engine/render/Renderer.h"
#include "engine/scene/GameObject.h"
#include "engine/text/FontRegistry.h"
#include "engine/text/TextRasterizer.h"
#include "engine/ui/UiRenderer.h"

namespace kn {
namespace {

FontRegistry* gFonts = nullptr;

FontRegistry& DefaultFonts() {
    static std::unique_ptr<FontRegistry> fonts = [] {
        auto registry = std::make_unique<FontRegistry>();
        registry->LoadThemeFonts();  // a missing font is logged there; the rest still work
        return registry;
    }();
    return *fonts;
}

int RoundToInt(float v) { return static_cast<int>(std::lround(v)); }

// The picture a text is drawn into before it goes to its texture: one for all texts (main
// thread only), so a caption that changes reuses the room of the texts drawn before it.
Image& RasterScratch() {
    static Image scratch;
    return scratch;
}

std::string Shortest(float v) {
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, v);
    return std::string(buffer, result.ptr);
}

}  // namespace

void UiText::SetFonts(FontRegistry* registry) { gFonts = registry; }
FontRegistry& UiText::Fonts() { return gFonts ? *gFonts : DefaultFonts(); }

UiText::UiText(const UiText& other)
    : ComponentBase<UiText, Graphic>(other),
      text(other.text),
      fontName(other.fontName),
      fontSize(other.fontSize),
      horizontalAlignment(other.horizontalAlignment),
      verticalAlignment(other.verticalAlignment),
      bestFit(other.bestFit),
      minFontSize(other.minFontSize) {}

UiText::~UiText() {
    // Only release through a renderer that is still the running one: at shutdown the renderer
    // may be gone before the scene, and its context took the texture with it.
    if (texture_ && owner_) {
        UiRenderer* ui = UiRenderer::Current();
        if (ui && &ui->renderer() == owner_) owner_->DestroyTexture(texture_);
    }
}

bool UiText::Matches(int pixelSize, int minPixelSize, int width, int height) const {
    return key_.valid && key_.pixelSize == pixelSize && key_.minPixelSize == minPixelSize && key_.width == width &&
           key_.height == height &&
           key_.horizontal == horizontalAlignment && key_.vertical == verticalAlignment && key_.text == text &&
           key_.fontName == fontName;
}

void UiText::Rasterize(Renderer& renderer, int pixelSize, int minPixelSize, int width, int height) const {
    key_.text = text;
    key_.fontName = fontName;
    key_.pixelSize = pixelSize;
    key_.minPixelSize = minPixelSize;
    key_.horizontal = horizontalAlignment;
    key_.vertical = verticalAlignment;
    key_.width = width;
    key_.height = height;
    key_.valid = true;
    ++rasterCount_;

    FontRegistry& fonts = Fonts();
    Font* font = fonts.Find(fontName);
    if (!font) {
        if (warnedFont_ != fontName) {
            Log::Error("UiText: no font named '" + fontName + "'; using " + std::string(FontRegistry::kFallbackFont));
            warnedFont_ = fontName;
        }
        font = fonts.Find(FontRegistry::kFallbackFont);
    }
    if (!font || text.empty() || width <= 0 || height <= 0) {
        if (owner_ == &renderer && texture_) renderer.DestroyTexture(texture_);
        texture_ = {};
        drawnPixelSize_ = 0;
        return;
    }
    if (!layout_) layout_ = std::make_unique<TextLayout>(fonts);
    TextStyle style;
    style.font = font;
    style.pixelSize = pixelSize;
    style.horizontal = horizontalAlignment;
    style.vertical = verticalAlignment;
    const float w = static_cast<float>(width), h = static_cast<float>(height);
    LaidOutText laid;
    if (minPixelSize > 0) {
        laid = layout_->LayoutToFit(text, style, w, h, minPixelSize);
    } else {
        // Only the lines that can show are laid out: a caption of megabytes costs one screenful.
        style.maxLines = layout_->LinesThatCanShow(style, h);
        laid = layout_->Layout(text, style, w, h);
    }
    drawnPixelSize_ = laid.pixelSize;
    Image& image = RasterScratch();
    TextRasterizer::Rasterize(laid, width, height, Color::White(), image);
    texture_ = TextRasterizer::Upload(renderer, image, owner_ == &renderer ? texture_ : TextureId{});
    owner_ = &renderer;
}

int UiText::PixelSizeOf(float size, float scale, bool logCut) const {
    const float pixels = size * scale;
    if (!(pixels >= 1.0f)) return 1;  // also NaN
    if (pixels <= static_cast<float>(kMaxPixelSize)) return RoundToInt(pixels);
    if (logCut && size != warnedSize_) {
        Log::Warning("UiText: font size " + Shortest(size) + " (" + Shortest(std::round(pixels)) + " px) cut to " +
                     std::to_string(kMaxPixelSize) + " px on '" + gameObject()->name() + "'");
        warnedSize_ = size;
    }
    return kMaxPixelSize;
}

bool UiText::BuildQuad(Quad& quad) const {
    // The layer's scale from local units to target pixels (uniform scale assumed; a rotation
    // does not change it).
    const float scale = std::sqrt(quad.parent.a * quad.parent.a + quad.parent.b * quad.parent.b);
    const int width = RoundToInt(quad.size.x * scale);
    const int height = RoundToInt(quad.size.y * scale);
    const int pixelSize = PixelSizeOf(fontSize, scale, true);
    const int minPixelSize = bestFit ? std::min(pixelSize, PixelSizeOf(minFontSize, scale, false)) : 0;
    if (!Matches(pixelSize, minPixelSize, width, height)) {
        UiRenderer* ui = UiRenderer::Current();
        if (!ui) return false;
        Rasterize(ui->renderer(), pixelSize, minPixelSize, width, height);
    }
    if (!texture_) return false;
    quad.color = color;
    quad.material = material;
    quad.texture = texture_;
    quad.uv = {};
    return color.a > 0.0f || material;
}

}  // namespace kn
