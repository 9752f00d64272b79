/*
 * Two caches, one by icon name and one by width, height and radius, turn a request into a sprite:
 * the first request builds the picture and stores it, later ones find it in the map. The returned
 * references point at what the maps hold, so they must not outlive this component.
 */
#include "system/scenes/ScreenPictures.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "engine/log/Log.h"
#include "engine/media/image/ImageDecoder.h"
#include "system/scenes/RoundedBox.h"

namespace kinora {

std::string ScreenPictures::Folder() {
    if (const char* dir = std::getenv("KINORA_ICON_DIR"); dir && *dir) return dir;
    return KINORA_DEFAULT_ICON_DIR;
}

const kn::Sprite& ScreenPictures::Icon(const std::string& name) {
    auto it = icons_.find(name);
    if (it != icons_.end()) return it->second.sprite();
    const std::string path = Folder() + "/" + name + ".png";
    kn::DecodeResult decoded = kn::ImageDecoder::DecodeFile(path);
    OwnedSprite picture;
    // On failure the empty picture is stored as well, so a missing icon is logged once and not
    // read again.
    if (decoded.Ok()) picture = OwnedSprite::FromImage(decoded.image);
    else kn::Log::Error("ABC icon " + path + ": " + decoded.error);
    return icons_.emplace(name, std::move(picture)).first->second.sprite();
}

const kn::Sprite& ScreenPictures::Rounded(int width, int height, int radius) {
    const auto key = std::make_tuple(width, height, radius);
    auto it = shapes_.find(key);
    if (it != shapes_.end()) return it->second.sprite();
    return shapes_.emplace(key, OwnedSprite::FromImage(MakeRounded(width, height, radius))).first->second.sprite();
}

kn::Image ScreenPictures::MakeRounded(int width, int height, int radius) {
    width = std::max(1, width);
    height = std::max(1, height);
    const float hw = static_cast<float>(width) / 2.0f, hh = static_cast<float>(height) / 2.0f;
    // The radius is cut to the shorter half side: 100 x 40 with radius 50 becomes 20, a pill.
    const float r = std::clamp(static_cast<float>(radius), 0.0f, std::min(hw, hh));
    kn::Image image = kn::Image::Blank(width, height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Distance to the rounded rectangle's edge at the pixel's centre; one pixel of ramp.
            const float d = RoundedBoxDistance(static_cast<float>(x) + 0.5f - hw, static_cast<float>(y) + 0.5f - hh, hw, hh, r);
            // Along a straight side the outermost pixel centre has d = -0.5, so a is 1 and the
            // side stays crisp; partial alpha appears at the rounded corners.
            const float a = std::clamp(0.5f - d, 0.0f, 1.0f);
            uint8_t* p = &image.pixels[static_cast<size_t>((y * width + x) * 4)];
            p[0] = p[1] = p[2] = 255;
            p[3] = static_cast<uint8_t>(std::lround(a * 255.0f));
        }
    }
    return image;
}

}  // namespace kinora
