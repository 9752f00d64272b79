#include "desktop/preview/FrameTimes.h"

#include <gtest/gtest.h>

namespace kinora::desktop {
namespace {

TEST(FrameTimesTest, ReportsEachPeriodsMeanWorstAndRateAndTheWholeRun) {
    FrameTimes times;
    EXPECT_FALSE(times.Add(0.010, 0.0));  // the first frame only starts the count
    bool reported = false;
    int frames = 0;
    // 20 ms apart, 8 ms of work each, one of 30 ms: a period ends after 0.5 s (25 frames).
    while (!reported && frames < 100) {
        ++frames;
        reported = times.Add(frames == 10 ? 0.030 : 0.008, frames * 0.020);
    }
    EXPECT_EQ(frames, 25);
    EXPECT_EQ(times.Current(), "8.9 ms a frame (worst 30.0), 50 fps");
    EXPECT_EQ(times.Summary(), "25 frames in 0.5 s: 8.9 ms a frame on average, worst 30.0 ms, 50.0 fps");
    // The next period starts afresh.
    for (int i = 26; i <= 50; ++i) times.Add(0.004, i * 0.020);
    EXPECT_EQ(times.Current(), "4.0 ms a frame (worst 4.0), 50 fps");
    EXPECT_EQ(times.frames(), 50);
}

TEST(FrameTimesTest, NoFramesSaySo) {
    FrameTimes times;
    EXPECT_EQ(times.Summary(), "no frames shown");
    times.Add(0.01, 1.0);
    EXPECT_EQ(times.Summary(), "no frames shown");
}

}  // namespace
}  // namespace kinora::desktop
