/*
 * Collects messages under one mutex and hands the whole batch to a taker by swapping vectors,
 * while a condition variable wakes threads waiting for a push or a changed condition.
 */
#include "desktop/host/HostMessageQueue.h"

namespace kinora::desktop {

void HostMessageQueue::Push(HostMessage message) {
    {
        std::lock_guard lock(mutex_);
        pending_.push_back(std::move(message));
    }
    pushed_.notify_all();
}

bool HostMessageQueue::WaitUntilNotEmpty(std::chrono::steady_clock::duration timeout,
                                         const std::function<bool()>& done) const {
    std::unique_lock lock(mutex_);
    // The predicate is checked again after spurious wakeups. `done` runs with the mutex held, so
    // it must not call back into this queue.
    pushed_.wait_for(lock, timeout, [&] { return !pending_.empty() || (done && done()); });
    return !pending_.empty();
}

void HostMessageQueue::Wake() const {
    // Taking the lock orders the caller's change before the waiter's next check.
    { std::lock_guard lock(mutex_); }
    pushed_.notify_all();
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
