/*
 * Keeps the hooks that run after a camera has rendered. While RunAfterRender walks hooks_,
 * additions wait in added_ and removals only set a mark, so the list being walked neither grows
 * nor shrinks.
 */
#include "engine/ui/Camera.h"

#include <algorithm>

namespace kn {

int Camera::AddAfterRender(AfterRender hook, Wants wants) {
    int id = nextHook_++;
    (running_ ? added_ : hooks_).push_back({id, std::move(hook), std::move(wants)});
    return id;
}

bool Camera::WantsImage() const {
    for (const Entry& e : hooks_)
        if (!e.removed && (!e.wants || e.wants(*this))) return true;
    // With no hooks left, or each one declining, no image is wanted.
    return false;
}

void Camera::RemoveAfterRender(int id) {
    for (auto* list : {&hooks_, &added_})
        for (Entry& e : *list)
            if (e.id == id) e.removed = true;
    // During a pass the erasing is left to RunAfterRender; added_ is not being walked, so it can
    // shrink at once.
    if (!running_) std::erase_if(hooks_, [](const Entry& e) { return e.removed; });
    std::erase_if(added_, [](const Entry& e) { return e.removed; });
}

void Camera::RunAfterRender() {
    running_ = true;
    for (Entry& e : hooks_)
        if (!e.removed) e.hook(*this);
    running_ = false;
    std::erase_if(hooks_, [](const Entry& e) { return e.removed; });
    for (Entry& e : added_) hooks_.push_back(std::move(e));
    added_.clear();
}

}  // namespace kn
