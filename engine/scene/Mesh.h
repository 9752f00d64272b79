#pragma once
// A triangle mesh as data: vertex positions, one normal a vertex, and sub-meshes, each a list of
// triangle indices (three a triangle) into the vertices. Nothing draws it; scene components
// hold it (MeshFilter, MeshCollider) for the content that works on meshes. Copies are deep.
#include <cstdint>
#include <vector>

namespace kn {

struct Vec3 {
    float x = 0, y = 0, z = 0;
    bool operator==(const Vec3&) const = default;
};

class Mesh {
public:
    std::vector<Vec3> vertices;
    std::vector<Vec3> normals;

    int subMeshCount() const { return static_cast<int>(subMeshes_.size()); }
    // The triangle indices of sub-mesh `i` (empty when there is no such sub-mesh).
    std::vector<uint32_t> GetTriangles(int i) const {
        return i >= 0 && i < subMeshCount() ? subMeshes_[static_cast<size_t>(i)] : std::vector<uint32_t>{};
    }
    // Replaces sub-mesh `i`'s indices, adding empty sub-meshes up to it when needed.
    void SetTriangles(std::vector<uint32_t> indices, int i) {
        if (i < 0) return;
        if (static_cast<size_t>(i) >= subMeshes_.size()) subMeshes_.resize(static_cast<size_t>(i) + 1);
        subMeshes_[static_cast<size_t>(i)] = std::move(indices);
    }

private:
    std::vector<std::vector<uint32_t>> subMeshes_;
};

}  // namespace kn
