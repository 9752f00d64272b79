/*
 * Paints the spark as an in-memory image; the caller turns it into a texture.
 */
#include "system/scenes/EffectPictures.h"

#include <algorithm>
#include <cmath>

namespace kinora {

kn::Image EffectPictures::MakeSpark() {
    constexpr int kSize = 32;
    kn::Image image = kn::Image::Blank(kSize, kSize);
    const float centre = (kSize - 1) / 2.0f;
    for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x) {
            const float d = std::hypot(static_cast<float>(x) - centre, static_cast<float>(y) - centre) / (kSize / 2.0f);
            // A bright core and a soft halo.
            const float a = std::clamp(1.0f - d, 0.0f, 1.0f);
            // Squaring narrows the halo and 1.6 widens the core: alpha is full out to about 3.3
            // pixels and 0.4 at a = 0.5. The cap keeps p[3] from overflowing.
            const float alpha = std::min(1.0f, a * a * 1.6f);
            uint8_t* p = &image.pixels[static_cast<size_t>((y * kSize + x) * 4)];
            p[0] = p[1] = p[2] = 255;
            p[3] = static_cast<uint8_t>(std::lround(alpha * 255.0f));
        }
    }
    return image;
}

}  // namespace kinora
