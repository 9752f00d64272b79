/*
 * Gives each frame its start time and delta, either computed from a frame count or read from the
 * steady clock.
 */
#include "engine/time/FrameClock.h"

#include <cassert>
#include <thread>

namespace kn {

FixedStepClock::FixedStepClock(double stepSeconds) : step_(stepSeconds) {
    assert(stepSeconds > 0.0 && "FixedStepClock needs a positive step");
}

FrameClock::Tick FixedStepClock::NextFrame(int) {
    ++frame_;
    // Multiplying avoids the error that summing steps would build up.
    return {base_ + static_cast<double>(frame_ - baseFrame_) * step_, step_};
}

void FixedStepClock::SetStep(double stepSeconds) {
    assert(stepSeconds > 0.0 && "FixedStepClock needs a positive step");
    // Time so far moves into base_: after frame 4 at 0.5 s it is 2.0, so with a 0.1 s step frame 5
    // starts at 2.1.
    if (frame_ >= 0) {
        base_ += static_cast<double>(frame_ - baseFrame_) * step_;
        baseFrame_ = frame_;
    }
    step_ = stepSeconds;
}

RealTimeClock::RealTimeClock() : start_(Clock::now()), last_(start_) {}

FrameClock::Tick RealTimeClock::NextFrame(int targetFrameRate) {
    if (first_) {
        first_ = false;
        // Restarting here keeps setup time before the first frame out of the count.
        start_ = last_ = Clock::now();
        return {0.0, 1.0 / 60.0};
    }
    if (targetFrameRate > 0) {
        // Measured from the last actual start, so lateness is not caught up.
        auto due = last_ + std::chrono::duration_cast<Clock::duration>(
                               std::chrono::duration<double>(1.0 / targetFrameRate));
        if (Clock::now() < due) std::this_thread::sleep_until(due);
    }
    Clock::time_point now = Clock::now();
    double delta = std::chrono::duration<double>(now - last_).count();
    last_ = now;
    return {std::chrono::duration<double>(now - start_).count(), delta};
}

}  // namespace kn
