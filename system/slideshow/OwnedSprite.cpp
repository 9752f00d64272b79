#include "system/slideshow/OwnedSprite.h"

#include <utility>

#include "engine/render/Renderer.h"
#include "engine/ui/UiRenderer.h"

namespace kinora {

OwnedSprite OwnedSprite::FromImage(const kn::Image& image) {
    OwnedSprite out;
    out.sprite_.size = {static_cast<float>(image.width), static_cast<float>(image.height)};
    out.sprite_.uv = {};
    if (kn::UiRenderer* ui = kn::UiRenderer::Current(); ui && !image.Empty()) {
        out.owner_ = &ui->renderer();
        out.sprite_.texture = out.owner_->MakeTextureFrom(image);
    }
    return out;
}

OwnedSprite::OwnedSprite(OwnedSprite&& other) noexcept
    : sprite_(std::exchange(other.sprite_, {})), owner_(std::exchange(other.owner_, nullptr)) {}

OwnedSprite& OwnedSprite::operator=(OwnedSprite&& other) noexcept {
    if (this != &other) {
        Reset();
        sprite_ = std::exchange(other.sprite_, {});
        owner_ = std::exchange(other.owner_, nullptr);
    }
    return *this;
}

void OwnedSprite::Reset() {
    // Release only through the renderer that is still running: at shutdown it may be gone
    // before the scene, and its context took the texture with it.
    if (sprite_.texture && owner_) {
        kn::UiRenderer* ui = kn::UiRenderer::Current();
        if (ui && &ui->renderer() == owner_) owner_->DestroyTexture(sprite_.texture);
    }
    sprite_ = {};
    owner_ = nullptr;
}

}  // namespace kinora
