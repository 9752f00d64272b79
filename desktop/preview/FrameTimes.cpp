/*
 * Sums frame times over the whole run and over a short period at once. Add feeds both and, when a
 * period closes, stores its figures as the text Current() returns; Summary works from the run's
 * totals, which are never reset.
 */
#include "desktop/preview/FrameTimes.h"

#include <algorithm>
#include <cstdio>

namespace kinora::desktop {

std::string FrameTimes::Describe(double meanMs, double worstMs, double fps) {
    char text[96];
    std::snprintf(text, sizeof text, "%.1f ms a frame (worst %.1f), %.0f fps", meanMs, worstMs, fps);
    return text;
}

bool FrameTimes::Add(double workSeconds, double endSeconds) {
    // A negative first_ means no frame yet, so end times must not be negative.
    if (first_ < 0.0) {
        // The first frame starts the count: rates need a frame before them.
        first_ = periodStart_ = endSeconds;
        last_ = endSeconds;
        return false;
    }
    ++frames_;
    totalWork_ += workSeconds;
    worst_ = std::max(worst_, workSeconds);
    last_ = endSeconds;
    ++periodFrames_;
    periodWork_ += workSeconds;
    periodWorst_ = std::max(periodWorst_, workSeconds);
    // A period closes on the first frame at or past kPeriod, so the rate divides by the real span:
    // 30 frames in 0.6 s give 50 fps.
    const double span = endSeconds - periodStart_;
    if (span < kPeriod) return false;
    current_ = Describe(1000.0 * periodWork_ / static_cast<double>(periodFrames_), 1000.0 * periodWorst_,
                        static_cast<double>(periodFrames_) / span);
    periodFrames_ = 0;
    periodWork_ = periodWorst_ = 0.0;
    periodStart_ = endSeconds;
    return true;
}

std::string FrameTimes::Summary() const {
    if (frames_ == 0) return "no frames shown";
    // The first frame only set first_, so frames_ matches the intervals in this span.
    const double span = last_ - first_;
    char text[160];
    std::snprintf(text, sizeof text, "%lld frames in %.1f s: %.1f ms a frame on average, worst %.1f ms, %.1f fps",
                  static_cast<long long>(frames_), span, 1000.0 * totalWork_ / static_cast<double>(frames_),
                  1000.0 * worst_, span > 0.0 ? static_cast<double>(frames_) / span : 0.0);
    return text;
}

}  // namespace kinora::desktop
