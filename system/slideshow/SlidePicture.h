#pragma once
// A decoded slideshow picture shared by the image set and the slots that show it. The image set
// holds one per position; a slot that shows it holds it too, so replacing or dropping the set
// (a new load, a reset, a new theme) never frees a texture that is still on screen: the picture
// lives until the last holder lets go. Copies are cheap (a shared reference). Main thread only.
#include <memory>

#include "system/slideshow/OwnedSprite.h"

namespace kinora {

class SlidePicture {
public:
    SlidePicture() = default;
    // Takes the texture over (implicit, so a decoded OwnedSprite can be stored in the set as is).
    SlidePicture(OwnedSprite&& picture)  // NOLINT(google-explicit-constructor)
        : picture_(std::make_shared<OwnedSprite>(std::move(picture))) {}

    // The handle UI images draw; the empty sprite when there is no picture.
    const kn::Sprite& sprite() const {
        static const kn::Sprite kNone;
        return picture_ ? picture_->sprite() : kNone;
    }
    int width() const { return picture_ ? picture_->width() : 0; }
    int height() const { return picture_ ? picture_->height() : 0; }
    explicit operator bool() const { return static_cast<bool>(picture_); }
    // How many holders share it (the set, the slots): for tests of who keeps what alive.
    long holders() const { return picture_.use_count(); }

private:
    std::shared_ptr<const OwnedSprite> picture_;
};

}  // namespace kinora
