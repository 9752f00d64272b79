#include "desktop/media/ThreadPriority.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

namespace kinora::desktop {
namespace {

// A lowered thread runs ten steps below where it was (never past 19), passes that on to the
// threads it starts, and leaves every other thread of the process where it was.
TEST(ThreadPriority, ALoweredThreadRunsBelowTheOthersAndOnlyItself) {
    const int mine = ThisThreadsNice();
    int before = 0, once = 0, twice = 0, child = 0;
    bool lowered = false, again = false;
    std::thread worker([&] {
        before = ThisThreadsNice();
        lowered = LowerThisThreadsPriority();
        once = ThisThreadsNice();
        std::thread([&] { child = ThisThreadsNice(); }).join();
        again = LowerThisThreadsPriority();
        twice = ThisThreadsNice();
    });
    worker.join();
    ASSERT_TRUE(lowered);
    EXPECT_TRUE(again);
    EXPECT_EQ(before, mine) << "a new thread starts where its creator is";
    EXPECT_EQ(once, std::min(before + 10, 19));
    EXPECT_EQ(child, once);
    EXPECT_EQ(twice, std::min(once + 10, 19));
    EXPECT_EQ(ThisThreadsNice(), mine) << "the caller's thread is not lowered with it";
    int sibling = -100;
    std::thread([&] { sibling = ThisThreadsNice(); }).join();
    EXPECT_EQ(sibling, mine);
}

}  // namespace
}  // namespace kinora::desktop
