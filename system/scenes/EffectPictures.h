#pragma once
// Pictures of the theme scene's default effects, made in code: a soft round spark for the
// default particle effect. This component owns the textures for as long as the scene lives;
// the effects only show handles of them.
#include "engine/render/Image.h"
#include "engine/scene/Component.h"
#include "system/slideshow/OwnedSprite.h"

namespace kinora {

class EffectPictures : public kn::Component {
public:
    std::string TypeName() const override { return "EffectPictures"; }
    std::unique_ptr<kn::Component> Clone() const override { return nullptr; }  // scene data, not a template

    OwnedSprite spark;

    // A white disc fading to transparent at its edge, 32 x 32, straight alpha.
    static kn::Image MakeSpark();
};

}  // namespace kinora
