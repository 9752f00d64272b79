#include "engine/ui/Camera.h"

#include <vector>

namespace kn {

int Camera::AddAfterRender(AfterRender hook) {
    int id = nextHook_++;
    hooks_.emplace(id, std::move(hook));
    return id;
}

void Camera::RemoveAfterRender(int id) { hooks_.erase(id); }

void Camera::RunAfterRender() {
    // A hook may remove itself.
    std::vector<int> ids;
    ids.reserve(hooks_.size());
    for (auto& [id, hook] : hooks_) ids.push_back(id);
    for (int id : ids)
        if (auto it = hooks_.find(id); it != hooks_.end()) {
            AfterRender hook = it->second;
            hook(*this);
        }
}

}  // namespace kn
