#pragma once
// Turns its object's mesh inside out once, when the object starts: every normal negated, every
// triangle's first two indices swapped (so it winds the other way), and the collision mesh set
// to the flipped one. The object's mesh is replaced by a flipped copy; other holders of the
// original keep it as it was. Without a mesh nothing happens.
#include <string>

#include "engine/scene/Component.h"

namespace kinora {

class ReverseNormals : public kn::ComponentBase<ReverseNormals> {
public:
    std::string TypeName() const override { return "ReverseNormals"; }

protected:
    void Start() override;
};

}  // namespace kinora
