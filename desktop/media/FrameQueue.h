#pragma once
// A fixed pool of RGBA frame buffers passed from one producer to one consumer thread.
// The producer blocks while every buffer is in use, so frames are never dropped; buffers are
// reused, so once the pool has seen the largest frame size no frame allocates.
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <vector>

namespace kinora::desktop {

struct FrameSlot {
    std::vector<uint8_t> rgba;  // width * height * 4 bytes; or the planes of a YUV frame
    int width = 0;
    int height = 0;
    bool bottomUp = false;      // rows stored bottom row first (as GL reads them)
    int64_t index = 0;          // position in the stream, from 0
    // YUV 4:2:0 at the encoder's size, already converted: planes at these offsets into `rgba`
    // with these row strides (bytes).
    bool yuv = false;
    size_t planeOffset[3] = {};
    int planeStride[3] = {};
};

class FrameQueue {
public:
    explicit FrameQueue(int capacity);

    // Producer: a free buffer, waiting while none is free. Null once the queue was aborted.
    FrameSlot* AcquireFree();
    // Producer: every buffer that is free now holds at least `bytes` without allocating (the
    // first frame of a size sizes them all, so a buffer first used later allocates nothing).
    void Reserve(size_t bytes);
    // Producer: hands a filled buffer to the consumer, in order.
    void Submit(FrameSlot* slot);
    // Producer: no more frames; the consumer drains what is queued and then sees null.
    void Close();

    // Consumer: the next filled buffer, waiting for one. Null once closed and drained, or aborted.
    FrameSlot* AcquireFilled();
    // Consumer: the buffer may be refilled.
    void Release(FrameSlot* slot);
    // Either side: stop at once; both sides see null from now on (used after an error).
    void Abort();

    int Capacity() const { return static_cast<int>(slots_.size()); }

private:
    std::vector<FrameSlot> slots_;
    std::vector<FrameSlot*> free_;    // stack of free buffers
    std::vector<FrameSlot*> filled_;  // ring of filled buffers, capacity == slots_.size()
    size_t filledHead_ = 0;
    size_t filledCount_ = 0;
    bool closed_ = false;
    bool aborted_ = false;
    std::mutex mutex_;
    std::condition_variable freeReady_;
    std::condition_variable filledReady_;
};

}  // namespace kinora::desktop
