#include "desktop/preview/AudioFeedPlan.h"

#include <gtest/gtest.h>

namespace kinora::desktop {
namespace {

constexpr int64_t kHistory = 16384;

TEST(AudioFeedPlanTest, EachFrameQueuesExactlyWhatTheClockAdvancedWithALeadInWhenTheQueueIsEmpty) {
    AudioFeedPlan plan(kHistory);
    AudioFeedStep s = plan.Next(1000, 0);  // the reference only
    EXPECT_EQ(s.take, 0);
    s = plan.Next(1800, 0);  // the first frame's 800 output frames, after silence to start on
    EXPECT_EQ(s.take, 800);
    EXPECT_EQ(s.leadIn, AudioFeedPlan::kLeadInFrames);
    EXPECT_FALSE(s.clear);
    s = plan.Next(2600, 3000);  // the device has some queued: no lead-in
    EXPECT_EQ(s.take, 800);
    EXPECT_EQ(s.leadIn, 0);
    s = plan.Next(2600, 3000);  // the clock stood still: nothing
    EXPECT_EQ(s.take, 0);
}

TEST(AudioFeedPlanTest, AQueueThatGrewPastItsLimitIsDroppedAndStartedAgain) {
    AudioFeedPlan plan(kHistory);
    plan.Next(0, 0);
    const AudioFeedStep s = plan.Next(800, AudioFeedPlan::kMaxQueuedFrames + 1);
    EXPECT_TRUE(s.clear);
    EXPECT_EQ(s.take, 800);
    EXPECT_EQ(s.leadIn, AudioFeedPlan::kLeadInFrames);
    EXPECT_FALSE(plan.Next(1600, AudioFeedPlan::kMaxQueuedFrames).clear);  // at the limit is fine
}

TEST(AudioFeedPlanTest, ALongFrameTakesOnlyWhatThePlayerRemembersAndAClockThatWentBackReReferences) {
    AudioFeedPlan plan(kHistory);
    plan.Next(0, 0);
    EXPECT_EQ(plan.Next(48000, 100).take, kHistory);  // a one-second hitch
    EXPECT_EQ(plan.Next(100, 100).take, 0);           // restarted clock: reference only
    EXPECT_EQ(plan.Next(900, 100).take, 800);
}

}  // namespace
}  // namespace kinora::desktop
