/*
 * Computes three small pictures pixel by pixel as plain images, without touching the component's
 * sprites; whoever builds the scene has to store the results there.
 */
#include "system/scenes/SlideshowPictures.h"

#include <cstdint>
#include <algorithm>
#include <cstdlib>

namespace kinora {

kn::Image SlideshowPictures::MakeNeutralPicture() {
    kn::Image image = kn::Image::Blank(90, 160);
    for (int y = 0; y < image.height; ++y) {
        // Runs from 70 in the top row to 119 in the last (70 + 159 * 50 / 160), so v + 8 still
        // fits in a byte.
        const auto v = static_cast<uint8_t>(70 + (y * 50) / image.height);
        for (int x = 0; x < image.width; ++x) image.SetPixel(x, y, {v, v, static_cast<uint8_t>(v + 8), 255});
    }
    return image;
}

kn::Image SlideshowPictures::MakeVideoPlaceholder() {
    kn::Image image = kn::Image::Blank(90, 160);
    const int cx = 45, cy = 80, half = 16;
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            // A triangle pointing right: its width shrinks towards the tip.
            const int dy = std::abs(y - cy);
            // The left side is at x = 37. In the middle row the triangle reaches x = 61 (16 * 3 /
            // 2 = 24 further); at dy = 16 a single pixel is left.
            const bool inTriangle = x >= cx - half / 2 && dy <= half && (x - (cx - half / 2)) <= (half - dy) * 3 / 2;
            const uint8_t c = inTriangle ? 230 : 28;
            image.SetPixel(x, y, {c, c, c, 255});
        }
    }
    return image;
}

kn::Image SlideshowPictures::MakeSoftShadow() {
    kn::Image image = kn::Image::Blank(64, 112);
    auto edge = [](float d, float width) {  // 0 at the border, 1 a width inside, smooth
        const float t = d / width;
        return t >= 1.0f ? 1.0f : t <= 0.0f ? 0.0f : t * t * (3.0f - 2.0f * t);
    };
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) {
            const float dx = static_cast<float>(std::min(x, image.width - 1 - x)) + 0.5f;
            const float dy = static_cast<float>(std::min(y, image.height - 1 - y)) + 0.5f;
            // Multiplying the two ramps rounds the corners: the outermost pixel halfway along a
            // side gets alpha 3, the corner pixel 0.
            const float a = edge(dx, 8.0f) * edge(dy, 8.0f);
            image.SetPixel(x, y, {0, 0, 0, static_cast<uint8_t>(a * 255.0f + 0.5f)});
        }
    return image;
}

}  // namespace kinora
