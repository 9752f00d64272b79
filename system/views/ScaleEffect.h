#pragma once
// Endless scale pulse of a decorative object: from the scene's start its uniform scale goes
// from `offset` to the scale it had over `delay` seconds, again and again with `loopType`.
#include <string>

#include "engine/scene/Component.h"
#include "engine/tween/Tween.h"

namespace kinora {

class ScaleEffect : public kn::ComponentBase<ScaleEffect> {
public:
    std::string TypeName() const override { return "ScaleEffect"; }

    float delay = 1.0f;  // seconds a pass
    kn::LoopType loopType = kn::LoopType::Yoyo;
    float offset = 1.0f;  // the uniform scale each pass starts from

protected:
    void Start() override;
};

}  // namespace kinora
