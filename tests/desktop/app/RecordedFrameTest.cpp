// A recorded frame is the picture the system drew: `kinora render` and `kinora snapshot` of the
// same theme agree at the same time of the recording, within the encoder's error. This holds
// the recording path (drawing only taken frames, culling, the frame conversion, the encoder's
// scaling) to the snapshot's plain read-back of the frame the system handed over.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/media/image/ImageDecoder.h"
#include "engine/render/HeadlessGpuContext.h"
#include "tests/desktop/app/VerbTestSupport.h"
#include "tests/desktop/media/MediaTestSupport.h"

namespace {

using namespace kinora::desktop::test;

const std::string kKinora = KINORA_EXECUTABLE;

// Mean colour differences of `frame` (the video's, RGB) against `shot` (RGBA) in 8 x 8 blocks:
// the encoder loses the finest detail (the fractal's edge at 3000 kbit/s) and the two scalers
// differ, which is their error, not a different picture; a colour shift, a moved or missing
// caption, a transition at another stage or a wrong part of the photo shows in the blocks' means.
void ExpectSamePicture(const std::vector<uint8_t>& frame, const kn::Image& shot, const std::string& what) {
    constexpr int kBlock = 8;
    const int width = shot.width, height = shot.height;
    ASSERT_EQ(frame.size(), static_cast<size_t>(width) * static_cast<size_t>(height) * 3) << what;
    double bias[3] = {}, absolute = 0.0;
    int blocks = 0, off = 0;
    for (int by = 0; by < height / kBlock; ++by)
        for (int bx = 0; bx < width / kBlock; ++bx) {
            double sum[3] = {};
            for (int y = by * kBlock; y < (by + 1) * kBlock; ++y)
                for (int x = bx * kBlock; x < (bx + 1) * kBlock; ++x) {
                    const auto want = shot.Pixel(x, y);
                    const size_t i = (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 3;
                    for (size_t c = 0; c < 3; ++c)
                        sum[c] += static_cast<double>(frame[i + c]) - static_cast<double>(want[c]);
                }
            double worst = 0.0;
            for (int c = 0; c < 3; ++c) {
                const double d = sum[c] / (kBlock * kBlock);
                bias[c] += d;
                absolute += std::abs(d);
                worst = std::max(worst, std::abs(d));
            }
            off += worst > 32.0;
            ++blocks;
        }
    for (int c = 0; c < 3; ++c) EXPECT_LT(std::abs(bias[c] / blocks), 2.0) << what << ": colour shifted in channel " << c;
    EXPECT_LT(absolute / (blocks * 3), 3.0) << what << ": mean error beyond the encoder's";
    EXPECT_LT(off, blocks * 15 / 1000) << what << ": a part of the picture differs";
}

// The sample theme, whose pictures change behind masks in time with the music: the snapshot at
// t and the video's frame at t agree in the middle of a transition (2 s, the heart half open),
// on a still picture with its caption (3.6 s), at the very start, and the video's last frame
// (a time past the end: the recording's last frame, the one handed over as it stops).
TEST(RecordedFrame, MatchesTheSnapshotOfTheSameTime) {
    std::string why;
    if (!kn::HeadlessGpuContext::DisplayAvailable(&why)) GTEST_SKIP() << "no EGL display: " << why;
    ScratchFolder dir;
    auto made = MakeSampleTheme(dir.File("theme"));
    ASSERT_EQ(made.exitCode, 0) << made.output;
    const std::string theme = dir.File("theme/sample-theme.json");
    const std::string video = dir.File("sample.mp4");
    auto run = RunCommand(kKinora + " render " + Quote(theme) + " --quality low -o " + Quote(video), true);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    const int frames = std::stoi(StreamOf(Probe(video, true), "video").value("nb_read_frames", "0"));
    ASSERT_GT(frames, 108);
    // The middle of the last frame's time: no rounding takes the one before.
    char lastTime[32];
    std::snprintf(lastTime, sizeof lastTime, "%.3f", (frames - 0.5) / 30.0);
    auto shot = RunCommand(kKinora + " snapshot " + Quote(theme) + " --at 2,3.6,0," + lastTime + " --size 360x640 -o " +
                               Quote(dir.File("shots")),
                           true);
    ASSERT_EQ(shot.exitCode, 0) << shot.output;
    struct Case {
        const char* label;
        int frame;  // the time at 30 frames per second
    } cases[] = {{"2", 60}, {"3.6", 108}, {"0", 0}, {lastTime, frames - 1}};
    for (const Case& c : cases) {
        kn::DecodeResult snapshot = kn::ImageDecoder::DecodeFile(dir.File(std::string("shots/snapshot-") + c.label + ".png"));
        ASSERT_TRUE(snapshot.Ok()) << snapshot.error;
        ASSERT_EQ(snapshot.image.width, 360);
        ASSERT_EQ(snapshot.image.height, 640);
        ExpectSamePicture(DecodeFrameRgb(video, c.frame, 360, 640), snapshot.image, std::string("at ") + c.label + " s");
    }
    // A frame one step of the transition away differs: the comparison sees the transition move.
    kn::DecodeResult mid = kn::ImageDecoder::DecodeFile(dir.File("shots/snapshot-2.png"));
    ASSERT_TRUE(mid.Ok());
    const std::vector<uint8_t> later = DecodeFrameRgb(video, 75, 360, 640);
    double moved = 0.0;
    for (int y = 0; y < 640; ++y)
        for (int x = 0; x < 360; ++x) {
            const auto p = mid.image.Pixel(x, y);
            const size_t i = (static_cast<size_t>(y) * 360 + static_cast<size_t>(x)) * 3;
            for (size_t ch = 0; ch < 3; ++ch) moved += std::abs(static_cast<double>(later[i + ch]) - p[ch]);
        }
    EXPECT_GT(moved / (360.0 * 640.0 * 3.0), 6.0) << "half a second later the heart has grown";
}

}  // namespace
