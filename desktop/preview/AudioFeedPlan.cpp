#include "desktop/preview/AudioFeedPlan.h"

#include <algorithm>

namespace kinora::desktop {

AudioFeedStep AudioFeedPlan::Next(int64_t clockFrame, int64_t queuedFrames) {
    AudioFeedStep step;
    if (!started_ || clockFrame < last_) {
        started_ = true;
        last_ = clockFrame;
        return step;
    }
    const int64_t advanced = clockFrame - last_;
    last_ = clockFrame;
    if (advanced == 0) return step;
    // A frame longer than the player's memory: only its last part can be heard.
    step.take = std::min(advanced, history_);
    if (queuedFrames > kMaxQueuedFrames) {
        step.clear = true;
        step.leadIn = kLeadInFrames;
    } else if (queuedFrames <= 0) {
        step.leadIn = kLeadInFrames;
    }
    return step;
}

}  // namespace kinora::desktop
