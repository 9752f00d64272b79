/*
 * Checks how media lengths are read from files and written as decimal text. The formatter is
 * tested on bare numbers first, then through DurationText on generated video and sound files.
 * Files that cannot be read must raise an error naming the path.
 */
#include "desktop/media/MediaProbe.h"

#include "desktop/media/MediaError.h"
#include "tests/desktop/media/MediaTestSupport.h"

#include <gtest/gtest.h>

#include <ostream>

#include <fstream>

namespace kinora::desktop {
namespace {

struct FormatCase {
    double seconds;
    const char* text;
};
// How the case reads in test names and failures.
inline void PrintTo(const FormatCase& c, std::ostream* os) { *os << c.text; }

class FormatSeconds : public ::testing::TestWithParam<FormatCase> {};

TEST_P(FormatSeconds, ShortestDecimalWithoutExponent) {
    EXPECT_EQ(MediaProbe::FormatSeconds(GetParam().seconds), GetParam().text);
}

// The extremes are values that default formatting would write with an exponent: 1e-7 must give
// seven decimals and 1e21 a one followed by 21 zeros.
INSTANTIATE_TEST_SUITE_P(Values, FormatSeconds,
                         ::testing::Values(FormatCase{12.5, "12.5"}, FormatCase{3.0, "3"}, FormatCase{0.04, "0.04"},
                                           FormatCase{30.2, "30.2"}, FormatCase{1e-7, "0.0000001"},
                                           FormatCase{123456.789, "123456.789"}, FormatCase{1e21, "1000000000000000000000"}));

// Exact equality is intended: the text must keep enough digits for stod to return the identical
// double, even for 1/3, which has no finite decimal form.
TEST(FormatSeconds, ReadsBackAsTheSameNumber) {
    for (double seconds : {1.0 / 3.0, 2.0 / 30.0, 9.966666666666667, 12.533333}) {
        EXPECT_EQ(std::stod(MediaProbe::FormatSeconds(seconds)), seconds);
    }
}

struct DurationCase {
    const char* name;
    const char* file;
    bool video;
};
// How the case reads in test names and failures.
inline void PrintTo(const DurationCase& c, std::ostream* os) { *os << c.name; }

class MediaProbeDuration : public ::testing::TestWithParam<DurationCase> {};

// One video frame, about 0.033 s, is allowed as error because encoded streams are made of whole
// frames and need not end at exactly 12.5 s.
TEST_P(MediaProbeDuration, ReadsTheLengthOfAGeneratedFile) {
    test::ScratchFolder folder;
    const std::string path = folder.File(GetParam().file);
    if (GetParam().video) test::MakeClip(path, 12.5);
    else test::MakeTone(path, 12.5, 44100, 2);
    const std::string text = MediaProbe::DurationText(path);
    EXPECT_EQ(text.find_first_of("eE"), std::string::npos) << text;
    EXPECT_NEAR(std::stod(text), 12.5, 1.0 / 30) << text;
}

INSTANTIATE_TEST_SUITE_P(Files, MediaProbeDuration,
                         ::testing::Values(DurationCase{"Mp4Video", "clip.mp4", true},
                                           DurationCase{"WavAudio", "tone.wav", false},
                                           DurationCase{"AacAudio", "tone.m4a", false}),
                         [](const auto& p) { return std::string(p.param.name); });

// 12.5 s at 44100 Hz is 551250 samples, a whole number, so no rounding can excuse another text.
TEST(MediaProbe, WavLengthIsExact) {
    test::ScratchFolder folder;
    test::MakeTone(folder.File("tone.wav"), 12.5, 44100, 1);
    EXPECT_EQ(MediaProbe::DurationText(folder.File("tone.wav")), "12.5");
}

TEST(MediaProbe, UnreadableFileIsAClearError) {
    test::ScratchFolder folder;
    std::ofstream(folder.File("notes.mp3")) << "not audio at all";
    for (const std::string& path : {folder.File("missing.mp3"), folder.File("notes.mp3")}) {
        // Only MediaError is caught; an exception of another type leaves the test body and fails
        // it.
        try {
            MediaProbe::DurationText(path);
            ADD_FAILURE() << "no error for " << path;
        } catch (const MediaError& e) {
            EXPECT_NE(std::string(e.what()).find(path), std::string::npos) << e.what();
        }
    }
}

}  // namespace
}  // namespace kinora::desktop
