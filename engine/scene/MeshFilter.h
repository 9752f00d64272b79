#pragma once
// The mesh an object shows. Copies of the component share the mesh; a component that changes
// its object's mesh puts a copy of its own in place first, so the others keep theirs.
#include <memory>
#include <string>

#include "engine/scene/Component.h"
#include "engine/scene/Mesh.h"

namespace kn {

class MeshFilter : public ComponentBase<MeshFilter> {
public:
    std::string TypeName() const override { return "MeshFilter"; }
    std::shared_ptr<Mesh> mesh;
};

}  // namespace kn
