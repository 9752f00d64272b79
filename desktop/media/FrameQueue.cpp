/*
 * Circulates a fixed set of frame slots between two threads by pointer. A slot goes from the free
 * stack to the producer, through the ring to the consumer and back to the stack, with one mutex
 * guarding each handover.
 */
#include "desktop/media/FrameQueue.h"

#include <cassert>

namespace kinora::desktop {

// A capacity below 1 becomes 1. slots_ keeps its size afterwards, so the pointers to its elements
// stay valid.
FrameQueue::FrameQueue(int capacity)
    : slots_(static_cast<size_t>(capacity > 0 ? capacity : 1)), filled_(slots_.size(), nullptr) {
    free_.reserve(slots_.size());
    for (auto& slot : slots_) free_.push_back(&slot);
}

FrameSlot* FrameQueue::AcquireFree() {
    std::unique_lock lock(mutex_);
    freeReady_.wait(lock, [&] { return aborted_ || !free_.empty(); });
    if (aborted_) return nullptr;
    FrameSlot* slot = free_.back();
    free_.pop_back();
    return slot;
}

void FrameQueue::Reserve(size_t bytes) {
    std::lock_guard lock(mutex_);
    for (FrameSlot* slot : free_) slot->rgba.reserve(bytes);
}

void FrameQueue::Submit(FrameSlot* slot) {
    {
        std::lock_guard lock(mutex_);
        assert(filledCount_ < filled_.size() && "FrameQueue::Submit: slot was not acquired from this queue");
        // With 3 slots, head 2 and 2 queued, the new one lands at (2 + 2) % 3 = 1.
        filled_[(filledHead_ + filledCount_) % filled_.size()] = slot;
        ++filledCount_;
    }
    filledReady_.notify_one();
}

void FrameQueue::Close() {
    {
        std::lock_guard lock(mutex_);
        closed_ = true;
    }
    filledReady_.notify_all();
}

FrameSlot* FrameQueue::AcquireFilled() {
    std::unique_lock lock(mutex_);
    filledReady_.wait(lock, [&] { return aborted_ || closed_ || filledCount_ > 0; });
    // Closing still delivers the queued slots, since null then needs an empty ring; aborting gives
    // null even while slots are queued.
    if (aborted_ || filledCount_ == 0) return nullptr;
    FrameSlot* slot = filled_[filledHead_];
    filledHead_ = (filledHead_ + 1) % filled_.size();
    --filledCount_;
    return slot;
}

void FrameQueue::Release(FrameSlot* slot) {
    {
        std::lock_guard lock(mutex_);
        free_.push_back(slot);
    }
    freeReady_.notify_one();
}

void FrameQueue::Abort() {
    {
        std::lock_guard lock(mutex_);
        aborted_ = true;
    }
    freeReady_.notify_all();
    filledReady_.notify_all();
}

}  // namespace kinora::desktop
