#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>

#include "engine/media/video/VideoDecoder.h"
#include "tests/engine/media/video/VideoFixtures.h"

namespace kn::test {
namespace {

const VideoFrame* FirstFrame(VideoDecoder& d) { return d.Due(0.0, true); }

struct FormatCase {
    const char* name;
    VideoRecipe recipe;
    const char* codec;
    int width, height;  // upright
    int rotation;
};

class VideoFormats : public ::testing::TestWithParam<FormatCase> {};

// The kinds of video users pick on phones, sideways ones with a tag included.
TEST_P(VideoFormats, OpensDecodesAndTurnsUprightAsPlayersShowIt) {
    const FormatCase& c = GetParam();
    VideoFolder folder;
    const std::string path = MakeVideo(folder, c.recipe);
    ASSERT_FALSE(path.empty());
    VideoDecoder decoder(path);
    const VideoFrame* frame = FirstFrame(decoder);
    ASSERT_EQ(decoder.state(), VideoDecoder::State::Ready) << decoder.error();
    ASSERT_NE(frame, nullptr);
    const VideoInfo& info = decoder.info();
    EXPECT_EQ(info.codec, c.codec);
    EXPECT_EQ(info.width, c.width);
    EXPECT_EQ(info.height, c.height);
    EXPECT_EQ(info.rotation, c.rotation);
    EXPECT_NEAR(info.frameRate, c.recipe.fps, 0.01);
    EXPECT_NEAR(info.duration, c.recipe.seconds, 0.1);
    ASSERT_EQ(frame->image.width, c.width);
    ASSERT_EQ(frame->image.height, c.height);

    const Image reference = FirstFrameByTool(path, c.width, c.height);
    ASSERT_FALSE(reference.Empty()) << "the tool shows it at another size";
    for (auto [fx, fy] : {std::pair{0.15, 0.15}, {0.85, 0.15}, {0.15, 0.85}, {0.85, 0.85}}) {
        EXPECT_TRUE(IsNear(ColourAt(frame->image, fx, fy), ColourAt(reference, fx, fy)))
            << "at " << fx << "," << fy;
    }
}

INSTANTIATE_TEST_SUITE_P(
    PhoneVideos, VideoFormats,
    ::testing::Values(
        FormatCase{"H264Mp4", {.file = "a.mp4"}, "h264", 64, 32, 0},
        FormatCase{"H264MovTaggedSideways", {.file = "b.mov", .rotateTag = 90}, "h264", 32, 64, 270},
        FormatCase{"H265Mp4TaggedSideways", {.file = "c.mp4", .codec = "libx265", .rotateTag = 270}, "hevc", 32, 64, 90},
        FormatCase{"Vp9Webm60fps", {.file = "d.webm", .codec = "libvpx-vp9", .fps = 60}, "vp9", 64, 32, 0},
        FormatCase{"H264At24fps", {.file = "e.mp4", .fps = 24}, "h264", 64, 32, 0},
        // A width that is no multiple of the converter's pixel groups (as 1080 is not): the
        // converter writes past such rows, so they go through padded rows.
        FormatCase{"H264Width360", {.file = "f.mp4", .width = 360, .height = 640, .seconds = 0.2}, "h264", 360, 640, 0}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(VideoDecoder, LargeVideosAreScaledIntoTheBoxNeverEnlarged) {
    VideoFolder folder;
    const std::string big = MakeVideo(folder, {.file = "big.mp4", .width = 640, .height = 360, .seconds = 0.2});
    VideoDecoder decoder(big, {.maxWidth = 180, .maxHeight = 320, .aheadFrames = 2});
    ASSERT_NE(FirstFrame(decoder), nullptr) << decoder.error();
    // A landscape video fits the box turned to landscape: 320 × 180.
    EXPECT_EQ(decoder.info().width, 320);
    EXPECT_EQ(decoder.info().height, 180);
    VideoDecoder small(MakeVideo(folder, {.file = "small.mp4", .seconds = 0.2}));
    ASSERT_NE(FirstFrame(small), nullptr) << small.error();
    EXPECT_EQ(small.info().width, 64);
}

TEST(VideoDecoder, FramesFallDueByTheirTimes) {
    VideoFolder folder;
    const std::string path = MakeVideo(folder, {.file = "t.mp4", .seconds = 1.0, .secondPart = 1.0});
    VideoDecoder decoder(path);
    decoder.SetLooping(false);
    const VideoFrame* f = decoder.Due(0.5, true);
    ASSERT_NE(f, nullptr) << decoder.error();
    EXPECT_TRUE(IsNear(ColourAt(f->image, 0.25, 0.5), kRed));
    EXPECT_NEAR(f->time, 0.5, 1.0 / 30 + 1e-6);
    f = decoder.Due(1.5, true);
    ASSERT_NE(f, nullptr);
    EXPECT_TRUE(IsNear(ColourAt(f->image, 0.25, 0.5), kGreen));
    EXPECT_TRUE(IsNear(ColourAt(f->image, 0.75, 0.5), kYellow));
    EXPECT_EQ(f->index, 45);
    EXPECT_FALSE(decoder.Ended(1.5));
    // The same time again gives the same frame; nothing is due earlier than what was shown.
    EXPECT_EQ(decoder.Due(1.5, true), f);
    decoder.Due(2.5, true);
    EXPECT_TRUE(decoder.Ended(2.5));
}

TEST(VideoDecoder, LoopingKeepsTimeGrowingAndStartsOverAtTheEnd) {
    VideoFolder folder;
    const std::string path = MakeVideo(folder, {.file = "l.mp4", .seconds = 0.5, .secondPart = 0.5});
    VideoDecoder decoder(path);
    ASSERT_NE(decoder.Due(0.75, true), nullptr) << decoder.error();
    const VideoFrame* f = decoder.Due(1.2, true);  // 0.2 s into the second pass
    ASSERT_NE(f, nullptr);
    EXPECT_TRUE(IsNear(ColourAt(f->image, 0.25, 0.5), kRed));
    EXPECT_EQ(f->index, 6);
    EXPECT_GT(f->time, 1.0 - 1e-6);
    f = decoder.Due(3.8, true);  // fourth pass, second half
    EXPECT_TRUE(IsNear(ColourAt(f->image, 0.25, 0.5), kGreen));
    EXPECT_FALSE(decoder.Ended(3.8));
}

TEST(VideoDecoder, RewindGoesBackToTheFirstFrame) {
    VideoFolder folder;
    const std::string path = MakeVideo(folder, {.file = "r.mp4", .seconds = 0.5, .secondPart = 0.5});
    VideoDecoder decoder(path);
    decoder.SetLooping(false);
    ASSERT_TRUE(IsNear(ColourAt(decoder.Due(0.8, true)->image, 0.25, 0.5), kGreen));
    decoder.Due(2.0, true);
    ASSERT_TRUE(decoder.Ended(2.0));
    decoder.Rewind();
    EXPECT_FALSE(decoder.Ended(0.0));
    const VideoFrame* f = decoder.Due(0.0, true);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->index, 0);
    EXPECT_TRUE(IsNear(ColourAt(f->image, 0.25, 0.5), kRed));
}

TEST(VideoDecoder, FilesThatAreNoVideoFailWithTheirNameAndCause) {
    VideoFolder folder;
    std::ofstream(folder.File("notes.mp4")) << "not a video at all";
    for (const std::string& path : {folder.File("missing.mp4"), folder.File("notes.mp4")}) {
        VideoDecoder decoder(path);
        EXPECT_EQ(FirstFrame(decoder), nullptr);
        EXPECT_EQ(decoder.state(), VideoDecoder::State::Failed);
        EXPECT_NE(decoder.error().find(path), std::string::npos) << decoder.error();
        EXPECT_TRUE(decoder.Ended(0.0));
    }
}

// A user's pick is read as a local file and nothing else: a path that names another protocol
// (which FFmpeg would follow: joining files, reading a part of one, a pipe, the network) is
// refused with its cause, even when the files it names exist.
TEST(VideoDecoder, PathsNamingAnotherProtocolAreRefused) {
    VideoFolder folder;
    const std::string a = MakeVideo(folder, {.file = "a.mp4", .seconds = 0.2});
    ASSERT_FALSE(a.empty());
    struct Case {
        std::string path;
        bool opens;
    };
    const Case cases[] = {
        {a, true},
        {"file:" + a, true},
        {"concat:" + a + "|" + a, false},
        {"subfile,,start,0,end,0,,:" + a, false},
        {"crypto:" + a, false},
        {"pipe:0", false},
        {"http://127.0.0.1:9/a.mp4", false},
    };
    for (const Case& c : cases) {
        VideoDecoder decoder(c.path, {.maxWidth = 64, .maxHeight = 64, .aheadFrames = 2});
        ASSERT_TRUE(decoder.WaitOpened(10.0)) << c.path;
        if (c.opens) {
            EXPECT_EQ(decoder.state(), VideoDecoder::State::Ready) << c.path << ": " << decoder.error();
        } else {
            EXPECT_EQ(decoder.state(), VideoDecoder::State::Failed) << c.path;
            EXPECT_NE(decoder.error().find("not a local file"), std::string::npos) << decoder.error();
        }
    }
}

// A damaged file (kept from fuzzing) whose first frame decodes but whose start cannot be
// decoded again: it ends after that pass instead of looping through empty passes, where every
// wait for the next frame stalled for seconds.
TEST(VideoDecoder, AFileWhoseStartDecodesOnlyOnceEnds) {
    const std::string path = std::string(KINORA_SOURCE_ROOT) + "/fuzz/regressions/media_fuzz/video-whose-start-decodes-once.webm";
    VideoDecoder decoder(path, {.maxWidth = 96, .maxHeight = 160, .aheadFrames = 2});
    ASSERT_TRUE(decoder.WaitOpened(10.0));
    ASSERT_EQ(decoder.state(), VideoDecoder::State::Ready) << decoder.error();
    EXPECT_NE(decoder.Due(0.0, true), nullptr);
    decoder.Due(60.0, true);
    EXPECT_TRUE(decoder.Ended(60.0)) << "the pass without frames ends the video";
}

// A damaged file (kept from fuzzing) whose frame headers claim huge sizes: the decoder took
// buffers for each claim, over 2 GB from 5 KB. Measured in a child process, so the test's own
// memory does not count.
TEST(VideoDecoder, FramesClaimingHugeSizesTakeNoMoreThanTheirBound) {
    const std::string path =
        std::string(KINORA_SOURCE_ROOT) + "/fuzz/regressions/media_fuzz/vp9-frames-claiming-huge-sizes.webm";
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    const pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        rusage before{};
        getrusage(RUSAGE_SELF, &before);
        {
            VideoDecoder decoder(path, {.maxWidth = 96, .maxHeight = 160, .aheadFrames = 2});
            if (decoder.WaitOpened(10.0) && decoder.state() == VideoDecoder::State::Ready)
                for (double t = 0; t < 0.5; t += 0.1) decoder.Due(t, true);
        }
        rusage after{};
        getrusage(RUSAGE_SELF, &after);
        const long growth = after.ru_maxrss - before.ru_maxrss;
        if (write(fds[1], &growth, sizeof growth) != static_cast<ssize_t>(sizeof growth)) _exit(2);
        _exit(0);
    }
    close(fds[1]);
    long growthKb = -1;
    const ssize_t got = read(fds[0], &growthKb, sizeof growthKb);
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && got == static_cast<ssize_t>(sizeof growthKb)) << "the decode died";
    EXPECT_LT(growthKb, 500 * 1024) << "peak memory growth in kB";
}

}  // namespace
}  // namespace kn::test
