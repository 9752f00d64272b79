/*
 * Drives VideoEncoder through Open, PushFrame and Finish on real files and checks the outcome from
 * outside, with ffprobe and ffmpeg. The successful path is one parameterised test that feeds
 * banded pictures and looks for the same bands in the decoded video. The rest cover failures and
 * lifetimes: a refused Open, a folder lost midway, no frames, no Finish, and a second recording
 * with the same object. They also check what is left on disk, so each test works in a scratch
 * folder of its own.
 */
#include "desktop/media/VideoEncoder.h"

#include "tests/desktop/media/MediaTestSupport.h"

#include <gtest/gtest.h>

#include <ostream>

#include <fstream>
#include <unistd.h>

namespace kinora::desktop {
namespace {

using test::Rgb;

// The two sets differ strongly in each band, so a first frame cannot pass for a last one. Neither
// reads the same from bottom to top, so a picture turned upside down fails as well.
const std::vector<Rgb> kFirstBands = {{230, 20, 20}, {20, 200, 40}, {30, 40, 220}, {240, 240, 240}};
const std::vector<Rgb> kLastBands = {{240, 220, 30}, {20, 210, 220}, {200, 30, 200}, {15, 15, 15}};

// Compares the mean around each band's centre, away from the edges that scaling blurs. The
// tolerance of 14 per channel leaves room for colour conversion and lossy compression. The sampled
// square reaches 8 rows each way, so it stays inside a band even at 240 rows, where a band is 60
// high.
void ExpectBands(const std::vector<uint8_t>& rgb, int width, int height, const std::vector<Rgb>& expected,
                 const std::string& what) {
    const int bands = static_cast<int>(expected.size());
    for (int band = 0; band < bands; ++band) {
        Rgb got = test::BandColour(rgb, width, height, bands, band);
        for (int k = 0; k < 3; ++k) {
            EXPECT_NEAR(got[static_cast<size_t>(k)], expected[static_cast<size_t>(band)][static_cast<size_t>(k)], 14)
                << what << " band " << band << " channel " << k;
        }
    }
}

// Reverses the order of the rows and leaves the pixels within a row alone: of 240 rows, row 0
// becomes row 239. Works on 4 bytes a pixel, so it suits MakeBands pictures but not decoded RGB
// frames.
std::vector<uint8_t> FlipRows(const std::vector<uint8_t>& rgba, int width, int height) {
    std::vector<uint8_t> flipped(rgba.size());
    const size_t row = static_cast<size_t>(width) * 4;
    for (int y = 0; y < height; ++y) {
        std::copy_n(rgba.begin() + static_cast<std::ptrdiff_t>(static_cast<size_t>(y) * row), row,
                    flipped.begin() + static_cast<std::ptrdiff_t>(static_cast<size_t>(height - 1 - y) * row));
    }
    return flipped;
}

// The source size is that of the pushed frames; width and height are those of the video. With
// bottomUp the frames are handed over with their last row first.
struct EncodeCase {
    const char* name;
    int sourceWidth, sourceHeight;
    int width, height;
    int frames;
    bool bottomUp;
    int threads = 0;    // 0: the encoder's choice for this machine
    int lookahead = 0;  // 0: the encoder's choice for the threads
};
// How the case reads in test names and failures.
inline void PrintTo(const EncodeCase& c, std::ostream* os) { *os << c.name; }

class VideoEncoderCase : public ::testing::TestWithParam<EncodeCase> {};

// The recording path end to end: frames of the rendering size are scaled to the encoder size,
// counted and timed by frame index, and come back with their colours, first and last frame in
// their places.
TEST_P(VideoEncoderCase, EncodesEveryFrameAtTheEncoderSize) {
    const EncodeCase& c = GetParam();
    test::ScratchFolder folder;
    const std::string out = folder.File("recorded.mp4");

    std::vector<uint8_t> first = test::MakeBands(c.sourceWidth, c.sourceHeight, kFirstBands);
    std::vector<uint8_t> last = test::MakeBands(c.sourceWidth, c.sourceHeight, kLastBands);
    // The rows are reversed here and PushFrame is told so, which means the video must come out
    // upright and the same expected bands serve both row orders.
    if (c.bottomUp) {
        first = FlipRows(first, c.sourceWidth, c.sourceHeight);
        last = FlipRows(last, c.sourceWidth, c.sourceHeight);
    }

    VideoEncoder encoder;
    VideoEncoderSettings settings;
    settings.width = c.width;
    settings.height = c.height;
    settings.frameRate = 30;
    settings.bitRateKbps = 3000;
    settings.threads = c.threads;
    settings.lookahead = c.lookahead;
    ASSERT_TRUE(encoder.Open(out, settings)) << encoder.LastError();
    for (int i = 0; i < c.frames; ++i) {
        // Only the final frame carries the second set of bands: with 90 frames, 0 to 88 show the
        // first set and 89 the last. A dropped or misplaced final frame therefore shows in the
        // colours as well as in the count.
        const std::vector<uint8_t>& frame = i == c.frames - 1 ? last : first;
        ASSERT_TRUE(encoder.PushFrame(frame.data(), c.sourceWidth, c.sourceHeight, c.bottomUp)) << encoder.LastError();
    }
    // The probing below has to wait for Finish, which completes the file.
    MediaResult result = encoder.Finish();
    ASSERT_TRUE(result.ok) << result.error;
    EXPECT_EQ(result.path, out);
    EXPECT_EQ(folder.Names(), std::vector<std::string>{"recorded.mp4"}) << "no temporary file may remain";

    // Counting frames makes ffprobe decode the stream and fill in nb_read_frames, which is text;
    // hence the comparison with a string.
    nlohmann::json probe = test::Probe(out, true);
    nlohmann::json video = test::StreamOf(probe, "video");
    ASSERT_FALSE(video.is_null());
    EXPECT_EQ(video["codec_name"], "h264");
    EXPECT_EQ(video["width"], c.width);
    EXPECT_EQ(video["height"], c.height);
    EXPECT_EQ(video["nb_read_frames"], std::to_string(c.frames));
    // The length follows from the frame count alone: 90 frames last 3 seconds and 12 last 0.4,
    // however quickly they were pushed. The tolerance covers ffprobe's rounding to six decimals.
    EXPECT_NEAR(test::JsonSeconds(video["duration"]), c.frames / 30.0, 1e-6);
    EXPECT_EQ(video["r_frame_rate"], "30/1");
    EXPECT_TRUE(test::StreamOf(probe, "audio").is_null());

    ExpectBands(test::DecodeFrameRgb(out, 0, c.width, c.height), c.width, c.height, kFirstBands, "first frame");
    ExpectBands(test::DecodeFrameRgb(out, c.frames - 1, c.width, c.height), c.width, c.height, kLastBands, "last frame");
}

// The sizes cover scaling up, scaling down, an odd source size and no scaling, with both row
// orders among them.
INSTANTIATE_TEST_SUITE_P(
    Sizes, VideoEncoderCase,
    ::testing::Values(EncodeCase{"RenderSizeUpToFullHd", 720, 1280, 1080, 1920, 90, false},
                      EncodeCase{"BottomUpRowsDownToSmall", 1080, 1920, 360, 640, 12, true},
                      EncodeCase{"OddSourceSize", 361, 641, 480, 854, 5, false},
                      EncodeCase{"SameSizeBottomUp", 320, 240, 320, 240, 6, true},
                      // Frame threads and a short look-ahead hold frames back: every one still
                      // comes out, also when there are fewer frames than the encoder holds.
                      EncodeCase{"ThreeThreadsShortLookahead", 320, 240, 320, 240, 20, false, 3, 5},
                      EncodeCase{"FewerFramesThanThreadsHold", 320, 240, 320, 240, 3, false, 4, 5},
                      EncodeCase{"OneThreadLongLookahead", 320, 240, 320, 240, 14, false, 1, 10}),
    [](const auto& p) { return std::string(p.param.name); });

// One way for Open to fail. The two flags choose a bad output path, the numbers a bad setting, and
// mentions is text that the error message has to contain.
struct OpenFailure {
    const char* name;
    int width, height, frameRate, bitRate;
    bool folderIsAFile;
    bool folderMissing;
    const char* mentions;
};
// How the case reads in test names and failures.
inline void PrintTo(const OpenFailure& c, std::ostream* os) { *os << c.name; }

class VideoEncoderOpenFailure : public ::testing::TestWithParam<OpenFailure> {};

// A refused Open must leave the encoder unusable but well behaved: it is not open, takes no frame,
// and Finish reports an error instead of a result.
TEST_P(VideoEncoderOpenFailure, FailsClearlyAndWritesNothing) {
    const OpenFailure& c = GetParam();
    test::ScratchFolder folder;
    std::string out = folder.File("out.mp4");
    // The output path runs through a regular file, so its parent exists but is no folder.
    if (c.folderIsAFile) {
        std::ofstream(folder.File("plain")) << "not a folder";
        out = folder.File("plain/out.mp4");
    }
    if (c.folderMissing) out = folder.File("missing/out.mp4");
    // Taken after the case has been set up, so the file "plain" counts as already there and only
    // what the encoder leaves behind would make a difference.
    const auto before = folder.Names();

    VideoEncoder encoder;
    VideoEncoderSettings settings{c.width, c.height, c.frameRate, c.bitRate};
    EXPECT_FALSE(encoder.Open(out, settings));
    EXPECT_NE(encoder.LastError().find(c.mentions), std::string::npos) << encoder.LastError();
    EXPECT_FALSE(encoder.IsOpen());
    // The frame itself is valid, so a refusal can only come from the encoder not being open.
    std::vector<uint8_t> frame = test::MakeBands(16, 16, kFirstBands);
    EXPECT_FALSE(encoder.PushFrame(frame.data(), 16, 16));
    MediaResult result = encoder.Finish();
    EXPECT_FALSE(result.ok);
    EXPECT_FALSE(result.error.empty());
    EXPECT_EQ(folder.Names(), before);
}

// Each case breaks one thing and keeps the rest valid, so the expected message identifies the
// cause. For bad numbers the message must quote the value, as in 721x1280.
INSTANTIATE_TEST_SUITE_P(
    Cases, VideoEncoderOpenFailure,
    ::testing::Values(OpenFailure{"FolderIsAFile", 720, 1280, 30, 3000, true, false, "is not a folder"},
                      OpenFailure{"FolderMissing", 720, 1280, 30, 3000, false, true, "does not exist"},
                      OpenFailure{"OddWidth", 721, 1280, 30, 3000, false, false, "721x1280"},
                      OpenFailure{"ZeroFrameRate", 720, 1280, 0, 3000, false, false, "frame rate 0"},
                      OpenFailure{"NegativeBitRate", 720, 1280, 30, -5, false, false, "bit rate -5"}),
    [](const auto& p) { return std::string(p.param.name); });

// Open itself has to notice that the folder cannot be written to, before a frame is recorded.
TEST(VideoEncoder, ReadOnlyFolderFailsClearly) {
    if (geteuid() == 0) GTEST_SKIP() << "file permissions do not bind the superuser";
    test::ScratchFolder folder;
    std::filesystem::create_directory(folder.File("locked"));
    // Read and execute let the folder be listed and entered, but without write permission no file
    // can be created in it.
    std::filesystem::permissions(folder.File("locked"), std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    VideoEncoder encoder;
    EXPECT_FALSE(encoder.Open(folder.File("locked/out.mp4"), VideoEncoderSettings{64, 64, 30, 500}));
    EXPECT_NE(encoder.LastError().find("Permission denied"), std::string::npos) << encoder.LastError();
    std::filesystem::permissions(folder.File("locked"), std::filesystem::perms::owner_all);
    // Checks that the failed Open left no partial file either.
    EXPECT_TRUE(std::filesystem::is_empty(folder.File("locked")));
}

// The folder vanishes while recording: the file cannot be put in place, and that is an error,
// not a success with a missing file.
TEST(VideoEncoder, FolderRemovedDuringRecordingFailsClearly) {
    test::ScratchFolder folder;
    const std::string out = folder.File("gone/out.mp4");
    std::filesystem::create_directory(folder.File("gone"));
    VideoEncoder encoder;
    ASSERT_TRUE(encoder.Open(out, VideoEncoderSettings{64, 64, 30, 500}));
    std::vector<uint8_t> frame = test::MakeBands(64, 64, kFirstBands);
    // The frames go in while the folder still exists, so each push must succeed and the failure is
    // expected from Finish.
    for (int i = 0; i < 5; ++i) ASSERT_TRUE(encoder.PushFrame(frame.data(), 64, 64));
    std::filesystem::remove_all(folder.File("gone"));
    MediaResult result = encoder.Finish();
    EXPECT_FALSE(result.ok);
    // The message must name the full output path, so the user learns which recording was lost.
    EXPECT_NE(result.error.find(out), std::string::npos) << result.error;
    EXPECT_FALSE(std::filesystem::exists(out));
}

// Open succeeds here, so the failure comes from Finish alone, and whatever Open may have created
// must be gone afterwards.
TEST(VideoEncoder, FinishWithoutFramesLeavesNoFile) {
    test::ScratchFolder folder;
    VideoEncoder encoder;
    ASSERT_TRUE(encoder.Open(folder.File("out.mp4"), VideoEncoderSettings{64, 64, 30, 500}));
    MediaResult result = encoder.Finish();
    EXPECT_FALSE(result.ok);
    EXPECT_NE(result.error.find("no frames"), std::string::npos) << result.error;
    EXPECT_TRUE(folder.Names().empty());
}

TEST(VideoEncoder, AbandonedRecordingLeavesNoFile) {
    test::ScratchFolder folder;
    std::vector<uint8_t> frame = test::MakeBands(64, 64, kFirstBands);
    {
        VideoEncoder encoder;
        ASSERT_TRUE(encoder.Open(folder.File("out.mp4"), VideoEncoderSettings{64, 64, 30, 500}));
        for (int i = 0; i < 20; ++i) ASSERT_TRUE(encoder.PushFrame(frame.data(), 64, 64));
        EXPECT_EQ(encoder.FramesPushed(), 20);
    }  // destroyed without Finish
    EXPECT_TRUE(folder.Names().empty());
}

// One object makes both recordings, so Finish must leave it ready for another Open.
TEST(VideoEncoder, ReopensForASecondRecording) {
    test::ScratchFolder folder;
    std::vector<uint8_t> frame = test::MakeBands(64, 64, kFirstBands);
    VideoEncoder encoder;
    for (const char* name : {"one.mp4", "two.mp4"}) {
        ASSERT_TRUE(encoder.Open(folder.File(name), VideoEncoderSettings{64, 64, 30, 500}));
        for (int i = 0; i < 3; ++i) ASSERT_TRUE(encoder.PushFrame(frame.data(), 64, 64));
        ASSERT_TRUE(encoder.Finish().ok);
        // Exactly 3 frames in each file shows that the count starts afresh; carried over, the
        // second would hold 6.
        EXPECT_EQ(test::StreamOf(test::Probe(folder.File(name), true), "video")["nb_read_frames"], "3");
    }
    EXPECT_FALSE(encoder.PushFrame(frame.data(), 64, 64)) << "a finished encoder takes no frames";
}

}  // namespace
}  // namespace kinora::desktop
