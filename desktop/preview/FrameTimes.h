#pragma once
// The preview's frame times, for --fps: what each frame's own work took (from the end of its
// wait for the frame rate to the picture on the window) and how many frames a second were
// shown, over short periods and over the whole run.
#include <cstdint>
#include <string>

namespace kinora::desktop {

class FrameTimes {
public:
    // Seconds between two readings of the current figures.
    static constexpr double kPeriod = 0.5;

    // One frame: its work in seconds, and when it ended (seconds on any steady clock).
    // True when a period has just ended and Current() has new figures.
    bool Add(double workSeconds, double endSeconds);
    // "9.8 ms a frame (worst 14.1), 60 fps" over the last period.
    std::string Current() const { return current_; }
    // "1234 frames in 20.6 s: 9.9 ms a frame on average, worst 31.0 ms, 59.9 fps"
    std::string Summary() const;
    int64_t frames() const { return frames_; }

private:
    static std::string Describe(double meanMs, double worstMs, double fps);

    int64_t frames_ = 0;
    double totalWork_ = 0.0, worst_ = 0.0, first_ = -1.0, last_ = 0.0;
    int64_t periodFrames_ = 0;
    double periodWork_ = 0.0, periodWorst_ = 0.0, periodStart_ = -1.0;
    std::string current_;
};

}  // namespace kinora::desktop
