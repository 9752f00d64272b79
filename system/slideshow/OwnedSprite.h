#pragma once
// A picture that owns its texture: made from a decoded image through the running UI renderer's
// renderer and released when it is dropped, replaced or moved over. UI images show it through a
// plain kn::Sprite copy, which is only a handle: once the owner released the texture, the copy
// draws nothing (the handle's generation no longer matches), never another picture.
//
// Without a running UI renderer (logic tests run headless without one) the picture keeps the
// image's size but has no texture. Main thread only.
#include "engine/render/Image.h"
#include "engine/ui/Graphic.h"

namespace kn {
class Renderer;
}

namespace kinora {

class OwnedSprite {
public:
    OwnedSprite() = default;
    // The whole image as the picture: uv covering (0, 0, width, height), size in pixels.
    static OwnedSprite FromImage(const kn::Image& image);

    OwnedSprite(OwnedSprite&& other) noexcept;
    OwnedSprite& operator=(OwnedSprite&& other) noexcept;
    OwnedSprite(const OwnedSprite&) = delete;
    OwnedSprite& operator=(const OwnedSprite&) = delete;
    ~OwnedSprite() { Reset(); }

    const kn::Sprite& sprite() const { return sprite_; }
    int width() const { return static_cast<int>(sprite_.size.x); }
    int height() const { return static_cast<int>(sprite_.size.y); }
    bool HasTexture() const { return static_cast<bool>(sprite_.texture); }
    void Reset();

private:
    kn::Sprite sprite_;
    kn::Renderer* owner_ = nullptr;
};

}  // namespace kinora
