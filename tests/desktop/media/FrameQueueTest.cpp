/*
 * Checks the hand-over of reusable frame buffers between a producer and a consumer. A slot goes
 * round in a fixed order: acquired free, filled, submitted, acquired filled, released. The tests
 * cover order across threads, a producer held by a full queue, and the reuse of a buffer's memory.
 */
#include "desktop/media/FrameQueue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace kinora::desktop {
namespace {

TEST(FrameQueue, DeliversEveryFrameInOrderAcrossThreads) {
    FrameQueue queue(3);
    std::vector<int64_t> received;
    std::thread consumer([&] {
        // A null slot ends the loop. Close must still let queued frames through, or fewer than 500
        // would arrive.
        while (FrameSlot* slot = queue.AcquireFilled()) {
            received.push_back(slot->index);
            queue.Release(slot);
        }
    });
    for (int64_t i = 0; i < 500; ++i) {
        FrameSlot* slot = queue.AcquireFree();
        ASSERT_NE(slot, nullptr);
        slot->index = i;
        queue.Submit(slot);
    }
    queue.Close();
    consumer.join();
    ASSERT_EQ(received.size(), 500u);
    for (size_t i = 0; i < received.size(); ++i) EXPECT_EQ(received[i], static_cast<int64_t>(i));
}

TEST(FrameQueue, ProducerWaitsWhileFullAndAbortReleasesIt) {
    FrameQueue queue(2);
    queue.Submit(queue.AcquireFree());
    queue.Submit(queue.AcquireFree());
    std::atomic<bool> returned{false};
    // A non-null marker that is never dereferenced: finding null after the join proves that
    // AcquireFree returned it.
    FrameSlot* third = reinterpret_cast<FrameSlot*>(1);
    std::thread producer([&] {
        third = queue.AcquireFree();
        returned = true;
    });
    // Give the producer ample chance to (wrongly) get a buffer while all are queued.
    for (int i = 0; i < 1000 && !returned; ++i) std::this_thread::yield();
    EXPECT_FALSE(returned) << "a full queue must hold the producer";
    queue.Abort();
    producer.join();
    EXPECT_EQ(third, nullptr);
    EXPECT_EQ(queue.AcquireFilled(), nullptr) << "nothing is delivered after an abort";
}

TEST(FrameQueue, ReleasedBufferKeepsItsMemory) {
    FrameQueue queue(1);
    FrameSlot* slot = queue.AcquireFree();
    slot->rgba.resize(4096);
    const uint8_t* memory = slot->rgba.data();
    queue.Submit(slot);
    queue.Release(queue.AcquireFilled());
    // With a single buffer this must be the same slot, and a resize within its capacity leaves the
    // data pointer unchanged.
    FrameSlot* again = queue.AcquireFree();
    again->rgba.resize(4096);
    EXPECT_EQ(again->rgba.data(), memory);
}

}  // namespace
}  // namespace kinora::desktop
