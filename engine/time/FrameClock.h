#pragma once
// Clocks that drive the frame loop. The engine asks its clock for each new frame's start time
// (unscaled seconds since the first frame); everything timed in the engine reads the frame time
// the engine derives from it, never the wall clock.
#include <chrono>
#include <cstdint>

namespace kn {

class FrameClock {
public:
    virtual ~FrameClock() = default;
    struct Tick {
        double start;  // unscaled seconds since the first frame, which starts at 0
        double delta;  // unscaled seconds since the previous frame's start
    };
    // Called once per frame before the frame runs. May block (real time). The first frame,
    // which has no frame before it, reports a nominal delta.
    virtual Tick NextFrame(int targetFrameRate) = 0;
};

// Offline work and every test: frame k (0-based) starts at exactly k × step seconds, so no
// rounding error builds up however long a run is.
class FixedStepClock final : public FrameClock {
public:
    explicit FixedStepClock(double stepSeconds = 1.0 / 60.0);
    Tick NextFrame(int targetFrameRate) override;
    double step() const { return step_; }
    // Takes effect from the next frame; the time so far is kept.
    void SetStep(double stepSeconds);

private:
    double step_;
    double base_ = 0.0;      // time at which the current step size took effect
    int64_t baseFrame_ = 0;  // frames counted since then
    int64_t frame_ = -1;
};

// The preview window: real time, paced to the target frame rate when one is set (> 0). The
// target is a request: a slow frame is not made up for.
class RealTimeClock final : public FrameClock {
public:
    RealTimeClock();
    Tick NextFrame(int targetFrameRate) override;
    // When the current frame started, after its wait (to measure what the frame itself costs).
    std::chrono::steady_clock::time_point frameStart() const { return last_; }

private:
    using Clock = std::chrono::steady_clock;
    Clock::time_point start_;
    Clock::time_point last_;
    bool first_ = true;
};

}  // namespace kn
