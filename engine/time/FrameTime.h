#pragma once
// The frame's time values, the same for the whole frame. The engine owns one and updates it at
// the start of each frame; `Time` reads the running engine's values for code that has no engine
// reference at hand.
#include <cstdint>

namespace kn {

struct FrameTime {
    double time = 0.0;               // scaled seconds at the start of this frame
    double deltaTime = 0.0;          // scaled seconds since the previous frame (capped)
    double unscaledTime = 0.0;       // seconds at the start of this frame, ignoring timeScale
    double unscaledDeltaTime = 0.0;  // seconds since the previous frame, ignoring timeScale
    int64_t frameCount = 0;          // frames started so far; 1 during the first frame
    double timeScale = 1.0;
    double maximumDeltaTime = 1.0 / 3.0;  // a stalled frame counts as at most this long
};

class Time {
public:
    static double time();
    static double deltaTime();
    static double unscaledTime();
    static double unscaledDeltaTime();
    static int64_t frameCount();

    // The engine installs its frame time here while it runs (main thread only).
    static void Bind(const FrameTime* frameTime);
    static const FrameTime* Bound();
};

}  // namespace kn
