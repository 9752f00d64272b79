#pragma once
// A random turn each time the object becomes active: for each axis whose flag is set (x, then
// y, then z), a uniform random angle from 0 to 360 degrees is added to the object's turn about
// it. The UI is flat: the turn about z is the rectangle's rotation; the turns about x and y are
// kept (xAngle, yAngle) but not drawn.
#include <string>

#include "engine/scene/Component.h"

namespace kinora {

class randomParticleRotation : public kn::ComponentBase<randomParticleRotation> {
public:
    std::string TypeName() const override { return "randomParticleRotation"; }

    bool x = false, y = false, z = false;
    float xAngle = 0.0f, yAngle = 0.0f;

protected:
    void OnEnable() override;
};

}  // namespace kinora
