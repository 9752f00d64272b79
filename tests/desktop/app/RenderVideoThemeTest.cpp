// A video theme through the host's whole session: the recording follows the background video,
// starting from its first frame a second after the save, for its length and 0.3 s more.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "tests/desktop/app/VerbTestSupport.h"

namespace {

using namespace kinora::desktop::test;

// Mean colour of a square at the middle of an RGB frame.
Rgb MiddleOf(const std::vector<uint8_t>& rgb, int width, int height) {
    Rgb sum{};
    int n = 0;
    for (int y = height / 2 - 4; y < height / 2 + 4; ++y)
        for (int x = width / 2 - 4; x < width / 2 + 4; ++x, ++n)
            for (size_t c = 0; c < 3; ++c) sum[c] += rgb.at((static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 3u + c);
    for (int& v : sum) v /= n;
    return sum;
}

bool Near(Rgb a, Rgb b) {
    for (size_t c = 0; c < 3; ++c)
        if (std::abs(a[c] - b[c]) > 60) return false;
    return true;
}

TEST(RenderVideoTheme, TheRecordingIsTheVideoFromItsFirstFrameForItsLengthAndATail) {
    ThemeFolder folder;
    const std::string music = folder.Music("music.wav", 4.0);
    // A portrait phone video, 360 wide: a second of red, then a second of blue.
    const std::string video = folder.File("clip.mp4");
    auto made = RunCommand("ffmpeg -v error -y -f lavfi -i color=red:s=360x640:r=30:d=1 -f lavfi -i "
                           "color=blue:s=360x640:r=30:d=1 -filter_complex '[0][1]concat=n=2:v=1' -c:v libx264 "
                           "-pix_fmt yuv420p " + Quote(video), true);
    ASSERT_EQ(made.exitCode, 0) << made.output;
    nlohmann::ordered_json theme = folder.Simple(1, music);
    theme["videoTheme"] = true;
    theme["videopath"] = video;
    const std::string out = folder.File("out.mp4");
    auto run = Kinora("render " + Quote(folder.Theme(theme)) + " --quality low -y -o " + Quote(out));
    ASSERT_EQ(run.exitCode, 0) << run.output;

    nlohmann::json probe = Probe(out, true);
    nlohmann::json stream = StreamOf(probe, "video");
    ASSERT_EQ(stream.value("width", 0), 360);
    const int frames = std::stoi(stream.value("nb_read_frames", "0"));
    EXPECT_NEAR(frames, 2.3 * 30, 2) << "the video's 2 s and the 0.3 s past it, not the music's 4 s";
    const Rgb red{255, 0, 0}, blue{0, 0, 255};
    EXPECT_TRUE(Near(MiddleOf(DecodeFrameRgb(out, 0, 360, 640), 360, 640), red)) << "rewound: its first frame first";
    EXPECT_TRUE(Near(MiddleOf(DecodeFrameRgb(out, 20, 360, 640), 360, 640), red));
    EXPECT_TRUE(Near(MiddleOf(DecodeFrameRgb(out, 40, 360, 640), 360, 640), blue));
    // Without looping the last frame stays for the tail.
    EXPECT_TRUE(Near(MiddleOf(DecodeFrameRgb(out, frames - 1, 360, 640), 360, 640), blue));
}

}  // namespace
