#pragma once
// Endless rotation of a decorative object: from the scene's start its rotation goes to
// `endValueV3` over `duration` seconds, `loops` times (−1: without end) with `loopType`, eased
// by `easeType`, through the whole angle (also past 360°). The UI is flat: the turn about z is
// what shows (the rectangle's rotation); x and y are not drawn.
#include <string>

#include "engine/render/Affine2D.h"
#include "engine/scene/Component.h"
#include "engine/tween/Tween.h"
#include "engine/tween/Tweens.h"

namespace kinora {

class RotattionEffect : public kn::ComponentBase<RotattionEffect> {
public:
    std::string TypeName() const override { return "RotattionEffect"; }

    float duration = 2.0f;
    kn::Ease easeType = kn::Ease::Linear;
    kn::LoopType loopType = kn::LoopType::Restart;
    kn::RotateMode optionalRotationMode = kn::RotateMode::FastBeyond360;
    int loops = -1;
    float endValueV3[3] = {0.0f, 0.0f, 0.0f};  // degrees about x, y and z

protected:
    void Start() override;
};

}  // namespace kinora
