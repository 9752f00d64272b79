/*
 * Builds a flipped copy of the mesh and hands the same copy to the filter and, if there is one,
 * the collider, so drawing and collision agree.
 */
#include "system/views/ReverseNormals.h"

#include <memory>
#include <utility>

#include "engine/scene/GameObject.h"
#include "engine/scene/MeshCollider.h"
#include "engine/scene/MeshFilter.h"

namespace kinora {

void ReverseNormals::Start() {
    auto* filter = gameObject()->GetComponent<kn::MeshFilter>();
    if (!filter || !filter->mesh) return;
    auto mesh = std::make_shared<kn::Mesh>(*filter->mesh);
    for (kn::Vec3& n : mesh->normals) n = {-n.x, -n.y, -n.z};
    for (int m = 0; m < mesh->subMeshCount(); ++m) {
        std::vector<uint32_t> triangles = mesh->GetTriangles(m);
        // Indices 0, 1, 2 become 1, 0, 2; the bound i + 2 skips an incomplete group at the end.
        for (size_t i = 0; i + 2 < triangles.size(); i += 3) std::swap(triangles[i], triangles[i + 1]);
        mesh->SetTriangles(std::move(triangles), m);
    }
    filter->mesh = mesh;
    if (auto* collider = gameObject()->GetComponent<kn::MeshCollider>()) collider->sharedMesh = mesh;
}

}  // namespace kinora
