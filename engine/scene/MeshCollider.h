#pragma once
// The mesh an object is hit-tested against (touches and collisions), which may differ from the
// one it shows.
#include <memory>
#include <string>

#include "engine/scene/Component.h"
#include "engine/scene/Mesh.h"

namespace kn {

class MeshCollider : public ComponentBase<MeshCollider> {
public:
    std::string TypeName() const override { return "MeshCollider"; }
    std::shared_ptr<Mesh> sharedMesh;
};

}  // namespace kn
