#pragma once
// How much of the engine's music goes to the sound card each frame. The frame clock is the
// master: every frame hands over exactly the output frames the players advanced by since the
// previous frame, so what is heard is what the audio-reactive effects measured. The device
// drains at its own rate, so the queue in between is kept within bounds: an empty queue (the
// start, or a frame that took longer than the queue held) is given a short lead-in of silence
// first, and a queue that has grown past its limit (the device runs slower than the clock) is
// dropped and started again, which costs one audible skip instead of a delay that grows.
#include <cstdint>

namespace kinora::desktop {

struct AudioFeedStep {
    int64_t take = 0;      // most recent output frames to queue
    int64_t leadIn = 0;    // frames of silence to queue before them
    bool clear = false;    // drop what is queued first
};

class AudioFeedPlan {
public:
    static constexpr int64_t kLeadInFrames = 2400;   // 50 ms at 48 kHz
    static constexpr int64_t kMaxQueuedFrames = 14400;  // 300 ms

    // `historyFrames`: the most the player remembers, so the most one step can take.
    explicit AudioFeedPlan(int64_t historyFrames) : history_(historyFrames) {}

    // `clockFrame`: the frame clock's position in output frames; `queuedFrames`: what the
    // device has not played yet. The first call only takes the reference, as does a clock that
    // went back (restarted).
    AudioFeedStep Next(int64_t clockFrame, int64_t queuedFrames);

private:
    int64_t history_;
    int64_t last_ = 0;
    bool started_ = false;
};

}  // namespace kinora::desktop
