/*
 * Rasterises the strip's shapes on the CPU: each pixel centre is measured against a shape in
 * pixels, Coverage turns that distance into an alpha, and Blend lays the colour onto the image.
 * Make rounds the layer units to whole pixels, runs the static drawing functions and hands their
 * images to OwnedSprite::FromImage for upload. The upload needs a running UI renderer, so calling
 * Make before there is one leaves sprites with a size but no texture.
 */
#include "system/scenes/TransitionStripPictures.h"

#include "system/scenes/RoundedBox.h"

#include <algorithm>
#include <cmath>

namespace kinora {
namespace {

// Negative distances are inside. The edge is a ramp one pixel wide: -0.5 gives 1, 0 gives 0.5 and
// 0.5 gives 0.
float Coverage(float distance) { return std::clamp(0.5f - distance, 0.0f, 1.0f); }

// Distance from p to the segment a-b.
float Segment(float px, float py, float ax, float ay, float bx, float by) {
    const float dx = bx - ax, dy = by - ay;
    // Clamping t makes the ends of a stroke round. The points a and b must differ, as the squared
    // length is the divisor.
    const float t = std::clamp(((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy), 0.0f, 1.0f);
    return std::hypot(px - ax - t * dx, py - ay - t * dy);
}

// Source-over of a straight-alpha colour onto the pixel.
void Blend(kn::Image& image, int x, int y, const float rgba[4], float coverage) {
    uint8_t* p = &image.pixels[image.Offset(x, y)];
    const float a = rgba[3] * coverage;
    const float below = p[3] / 255.0f;
    const float out = a + below * (1.0f - a);
    // Nothing here and nothing below: leave the pixel, since the mix divides by out.
    if (out <= 0.0f) return;
    for (int c = 0; c < 3; ++c) {
        // Dividing by out keeps the alpha straight: white at coverage 0.5 over a blank pixel
        // stores colour 255 with alpha 128, not grey.
        const float mixed = (rgba[c] * a + p[c] / 255.0f * below * (1.0f - a)) / out;
        p[c] = static_cast<uint8_t>(std::lround(std::clamp(mixed, 0.0f, 1.0f) * 255.0f));
    }
    p[3] = static_cast<uint8_t>(std::lround(out * 255.0f));
}

}  // namespace

kn::Image TransitionStripPictures::RoundedRect(int w, int h, float r, float ring) {
    kn::Image image = kn::Image::Blank(w, h);
    const float hx = static_cast<float>(w) / 2.0f, hy = static_cast<float>(h) / 2.0f;
    const float white[4] = {1, 1, 1, 1};
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const float px = static_cast<float>(x) + 0.5f - hx, py = static_cast<float>(y) + 0.5f - hy;
            const float d = RoundedBoxDistance(px, py, hx, hy, r);
            float c = Coverage(d);
            // Cuts away what lies deeper than the ring: with 3.5, a pixel 2 inside the edge stays
            // and one 5 inside goes.
            if (ring > 0.0f) c = std::min(c, Coverage(-d - ring));
            if (c > 0.0f) Blend(image, x, y, white, c);
        }
    return image;
}

kn::Image TransitionStripPictures::Selector(int size, const uint8_t fill[4]) {
    kn::Image image = kn::Image::Blank(size, size);
    const float half = static_cast<float>(size) / 2.0f;
    const float inner[4] = {fill[0] / 255.0f, fill[1] / 255.0f, fill[2] / 255.0f, fill[3] / 255.0f};
    const float white[4] = {1, 1, 1, 1};
    // At size 40 the ring is 2.4 px wide; the floor of 2 keeps it visible on small selectors.
    const float ring = std::max(2.0f, static_cast<float>(size) * 0.06f);
    const float stroke = static_cast<float>(size) * 0.055f;
    const float s = static_cast<float>(size) / 46.0f;  // the chevrons are laid out for 46 px
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const float px = static_cast<float>(x) + 0.5f - half, py = static_cast<float>(y) + 0.5f - half;
            // The radius stops half a pixel short of the border, so the soft edge is not cut off
            // by the image.
            const float d = std::hypot(px, py) - (half - 0.5f);
            // The fill fades out exactly where the ring fades in. Fill, ring and chevrons are
            // blended in this order, each over the last.
            Blend(image, x, y, inner, Coverage(d + ring));
            Blend(image, x, y, white, std::min(Coverage(d), Coverage(-d - ring)));
            float chevron = 1e9f;
            // Two ">" shapes, spanning x -9 to -2 and 0 to 7 before scaling. Taking the smallest
            // distance joins the strokes, so overlaps are not blended twice.
            for (float ox : {-5.0f, 4.0f}) {
                chevron = std::min(chevron, Segment(px, py, (ox - 4) * s, -7 * s, (ox + 3) * s, 0));
                chevron = std::min(chevron, Segment(px, py, (ox + 3) * s, 0, (ox - 4) * s, 7 * s));
            }
            Blend(image, x, y, white, Coverage(chevron - stroke));
        }
    return image;
}

kn::Image TransitionStripPictures::ReorderArrows(int size) {
    kn::Image image = kn::Image::Blank(size, size);
    const float half = static_cast<float>(size) / 2.0f;
    const float white[4] = {1, 1, 1, 1};
    // The stroke is measured from the centre line, so lines are 3.2 px thick at size 40.
    const float s = static_cast<float>(size) / 40.0f, stroke = 1.6f * s;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const float px = static_cast<float>(x) + 0.5f - half, py = static_cast<float>(y) + 0.5f - half;
            // Upper arrow to the right, lower arrow to the left (image rows run downwards).
            float d = Segment(px, py, -13 * s, -6 * s, 13 * s, -6 * s);
            d = std::min(d, Segment(px, py, 13 * s, -6 * s, 7 * s, -12 * s));
            d = std::min(d, Segment(px, py, -13 * s, 6 * s, 13 * s, 6 * s));
            d = std::min(d, Segment(px, py, -13 * s, 6 * s, -7 * s, 12 * s));
            Blend(image, x, y, white, Coverage(d - stroke));
        }
    return image;
}

// Running this again releases the old textures, so UI images holding earlier handles must be given
// the new sprites.
void TransitionStripPictures::Make() {
    auto px = [](float units) { return static_cast<int>(std::lround(units)); };
    panel = OwnedSprite::FromImage(RoundedRect(px(kPanelWidth), px(kPanelHeight), 30.0f));
    card = OwnedSprite::FromImage(RoundedRect(px(kCardWidth), px(kCardHeight), 14.0f));
    // 110 x 188: the 3.5 band lies within the 5 units of padding, leaving 1.5 between frame and
    // card.
    cardFrame = OwnedSprite::FromImage(
        RoundedRect(px(kCardWidth + 2 * kFramePad), px(kCardHeight + 2 * kFramePad), 18.0f, 3.5f));
    reorderCard = OwnedSprite::FromImage(RoundedRect(px(kReorderWidth), px(kReorderHeight), 14.0f));
    sheet = OwnedSprite::FromImage(RoundedRect(px(kSheetWidth), px(kSheetHeight), 34.0f));
    pill = OwnedSprite::FromImage(RoundedRect(px(kPillWidth), px(kPillHeight), kPillHeight / 2.0f));
    badge = OwnedSprite::FromImage(RoundedRect(30, 30, 15.0f));
    const uint8_t pink[4] = {255, 105, 180, 255};
    const uint8_t dark[4] = {28, 28, 38, 235};
    selectorOn = OwnedSprite::FromImage(Selector(px(kSelector), pink));
    selectorOff = OwnedSprite::FromImage(Selector(px(kSelector), dark));
    reorderIcon = OwnedSprite::FromImage(ReorderArrows(40));
}

}  // namespace kinora
