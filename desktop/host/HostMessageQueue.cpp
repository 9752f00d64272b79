#include "desktop/host/HostMessageQueue.h"

namespace kinora::desktop {

void HostMessageQueue::Push(HostMessage message) {
    std::lock_guard lock(mutex_);
    pending_.push_back(std::move(message));
}

std::vector<HostMessage> HostMessageQueue::TakeAll() {
    std::lock_guard lock(mutex_);
    std::vector<HostMessage> taken;
    taken.swap(pending_);
    return taken;
}

bool HostMessageQueue::Empty() const {
    std::lock_guard lock(mutex_);
    return pending_.empty();
}

}  // namespace kinora::desktop
