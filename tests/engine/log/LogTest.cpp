/*
 * Checks that a LogCapture records log lines by level while it is alive, and that a capture
 * created later does not see lines logged before it.
 */
#include "engine/log/Log.h"

#include <gtest/gtest.h>

TEST(Log, CaptureSeesLinesWithTheirLevels) {
    kn::LogCapture capture;
    kn::Log::Error("ABC loading theme");
    kn::Log::Info("plain");
    EXPECT_TRUE(capture.Contains(kn::LogLevel::Error, "ABC loading theme"));
    EXPECT_FALSE(capture.Contains(kn::LogLevel::Info, "ABC loading theme"));
    EXPECT_EQ(capture.Texts(kn::LogLevel::Info), std::vector<std::string>{"plain"});
}

TEST(Log, CaptureStopsWhenGone) {
    std::vector<std::string> seen;
    {
        kn::LogCapture capture;
        kn::Log::Error("inside");
        // Copied out here because the capture is gone by the time the texts are compared.
        seen = capture.Texts(kn::LogLevel::Error);
    }
    kn::LogCapture later;
    kn::Log::Error("after");
    EXPECT_EQ(seen, std::vector<std::string>{"inside"});
    EXPECT_EQ(later.Texts(kn::LogLevel::Error), std::vector<std::string>{"after"});
}
