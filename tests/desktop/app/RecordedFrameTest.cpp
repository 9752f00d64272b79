// A recorded frame is the picture the system drew: `kinora render` and `kinora snapshot` of the
// same theme agree at the same slideshow time, within the encoder's error. This holds the
// recording path (drawing only taken frames, culling, the frame conversion) to the snapshot's
// plain read-back of the camera image.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/media/image/ImageDecoder.h"
#include "engine/render/HeadlessGpuContext.h"
#include "tests/desktop/media/MediaTestSupport.h"

namespace {

using namespace kinora::desktop::test;

const std::string kKinora = KINORA_EXECUTABLE;
const std::string kExamples = KINORA_EXAMPLES;

TEST(RecordedFrame, MatchesTheSnapshotOfTheSameTime) {
    std::string why;
    if (!kn::HeadlessGpuContext::DisplayAvailable(&why)) GTEST_SKIP() << "no EGL display: " << why;
    ScratchFolder dir;
    auto made = RunCommand(Quote(kExamples + "/make-sample-media.sh") + " " + Quote(dir.File("theme")), true);
    ASSERT_EQ(made.exitCode, 0) << made.output;
    // One still picture with its caption (no transitions or filter, whose motion follows the
    // music and would need the two runs' clocks to agree to the frame): after the slideshow's
    // fade-in only the scene's particles move, so recorded frame 90 (3 s) and the snapshot at
    // 3.5 s show the same picture.
    const std::string theme = dir.File("theme/still.json");
    std::ofstream(theme) << R"({"id": "still", "audiopath": "sample-media/music.wav",
        "imageList": [{"url": "sample-media/fractal.png", "text": "Somewhere far away", "x": "center",
                       "y": "bottom", "fontName": "satisfy", "fontSize": "40", "fontColor": "#FFE066"}]})";
    const std::string video = dir.File("still.mp4");
    auto run = RunCommand(kKinora + " render " + Quote(theme) + " -o " + Quote(video), true);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    auto shot = RunCommand(kKinora + " snapshot " + Quote(theme) + " --at 3.5 -o " + Quote(dir.File("shots")), true);
    ASSERT_EQ(shot.exitCode, 0) << shot.output;
    kn::DecodeResult snapshot = kn::ImageDecoder::DecodeFile(dir.File("shots/snapshot-3.5.png"));
    ASSERT_TRUE(snapshot.Ok()) << snapshot.error;
    ASSERT_EQ(snapshot.image.width, 720);
    ASSERT_EQ(snapshot.image.height, 1280);
    const std::vector<uint8_t> frame = DecodeFrameRgb(video, 90, 720, 1280);
    ASSERT_EQ(frame.size(), size_t{720} * 1280 * 3);

    // Compared in 8 x 8 blocks: the encoder loses the finest detail (the fractal's edge at
    // 3000 kbit/s), which is its error, not a different picture; a colour shift, a moved or
    // missing caption or a wrong part of the photo shows in the blocks' means.
    constexpr int kBlock = 8;
    double bias[3] = {}, absolute = 0.0;
    int blocks = 0, off = 0;
    for (int by = 0; by < 1280 / kBlock; ++by)
        for (int bx = 0; bx < 720 / kBlock; ++bx) {
            double sum[3] = {};
            for (int y = by * kBlock; y < (by + 1) * kBlock; ++y)
                for (int x = bx * kBlock; x < (bx + 1) * kBlock; ++x) {
                    const auto want = snapshot.image.Pixel(x, y);
                    const size_t i = (static_cast<size_t>(y) * 720 + static_cast<size_t>(x)) * 3;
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
    for (int c = 0; c < 3; ++c) EXPECT_LT(std::abs(bias[c] / blocks), 2.0) << "colour shifted in channel " << c;
    EXPECT_LT(absolute / (blocks * 3), 2.5) << "mean error beyond the encoder's";
    // The scene's default particles fly where chance puts them: a few blocks may differ.
    EXPECT_LT(off, blocks * 15 / 1000) << "a part of the picture differs";
}

}  // namespace
