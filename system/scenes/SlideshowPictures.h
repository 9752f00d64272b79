#pragma once
// The slideshow's own UI pictures, made in code: the neutral picture shown while no theme
// images are loaded (`uiMask`) and the placeholder shown while a video replaces the images
// (`videoDummyImage`). This component owns their textures for as long as the scene lives; the
// controller and the slots only show handles of them.
#include "engine/render/Image.h"
#include "engine/scene/Component.h"
#include "system/slideshow/OwnedSprite.h"

namespace kinora {

class SlideshowPictures : public kn::Component {
public:
    std::string TypeName() const override { return "SlideshowPictures"; }
    std::unique_ptr<kn::Component> Clone() const override { return nullptr; }  // scene data, not a template

    OwnedSprite uiMask;
    OwnedSprite videoDummyImage;
    OwnedSprite softShadow;  // the transitions' card shadow

    // A soft grey vertical gradient, 90 x 160.
    static kn::Image MakeNeutralPicture();
    // A dark 90 x 160 picture with a light "play" triangle in the middle.
    static kn::Image MakeVideoPlaceholder();
    // A black rectangle whose alpha falls off smoothly over its outer eighth, 64 x 112: stretched
    // a little larger than a card, it is the card's soft shadow.
    static kn::Image MakeSoftShadow();
};

}  // namespace kinora
