#include "system/scenes/SlideshowPictures.h"

#include <cstdint>
#include <cstdlib>

namespace kinora {

kn::Image SlideshowPictures::MakeNeutralPicture() {
    kn::Image image = kn::Image::Blank(90, 160);
    for (int y = 0; y < image.height; ++y) {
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
            const bool inTriangle = x >= cx - half / 2 && dy <= half && (x - (cx - half / 2)) <= (half - dy) * 3 / 2;
            const uint8_t c = inTriangle ? 230 : 28;
            image.SetPixel(x, y, {c, c, c, 255});
        }
    }
    return image;
}

}  // namespace kinora
