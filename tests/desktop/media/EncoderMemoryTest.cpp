#include "desktop/media/EncoderMemory.h"

#include "desktop/media/VideoEncoder.h"
#include "tests/desktop/media/MediaTestSupport.h"

#include <gtest/gtest.h>
#include <sys/prctl.h>

#include <cstdlib>
#include <string>
#include <thread>

namespace kinora::desktop {
namespace {

TEST(EncoderMemory, TheChosenModeIsTheBracketedOne) {
    const struct {
        const char* setting;
        HugePageMode mode;
    } cases[] = {
        {"always [madvise] never", HugePageMode::Madvise},
        {"[always] madvise never", HugePageMode::Always},
        {"always madvise [never]\n", HugePageMode::Never},
        {"always defer defer+madvise [madvise] never", HugePageMode::Madvise},
        {"always madvise never", HugePageMode::Unknown},  // nothing chosen
        {"always [madvise never", HugePageMode::Unknown},
        {"[sometimes] never", HugePageMode::Unknown},
        {"", HugePageMode::Unknown},
    };
    for (const auto& c : cases) EXPECT_EQ(ParseHugePageMode(c.setting), c.mode) << '"' << c.setting << '"';
}

// Only under madvise are huge pages turned off, for the whole process: a thread started before
// sees it too. (The process may already run without them: an encoder opened by another test.)
TEST(EncoderMemory, HugePagesAreDeclinedOnlyWhereOnlyRequestsGetThem) {
    ASSERT_EQ(prctl(PR_SET_THP_DISABLE, 0, 0, 0, 0), 0);
    for (HugePageMode mode : {HugePageMode::Always, HugePageMode::Never, HugePageMode::Unknown}) {
        EXPECT_FALSE(DeclineRequestedHugePages(mode)) << static_cast<int>(mode);
        EXPECT_FALSE(HugePagesDeclined());
    }
    EXPECT_TRUE(DeclineRequestedHugePages(HugePageMode::Madvise));
    bool inThread = false;
    std::thread([&] { inThread = HugePagesDeclined(); }).join();
    EXPECT_TRUE(inThread);
}

// The encoder declines them before x264 makes its buffers: checked in a process of its own, where
// nothing else opened an encoder before.
TEST(EncoderMemory, OpeningTheFirstEncoderDeclinesRequestedHugePages) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            prctl(PR_SET_THP_DISABLE, 0, 0, 0, 0);
            test::ScratchFolder folder;
            VideoEncoder encoder;
            const bool opened = encoder.Open(folder.File("out.mp4"), VideoEncoderSettings{64, 64, 30, 500});
            const bool expected = SystemHugePageMode() == HugePageMode::Madvise;
            std::exit(opened && HugePagesDeclined() == expected ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace kinora::desktop
