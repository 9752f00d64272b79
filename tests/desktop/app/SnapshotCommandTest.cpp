// Runs `kinora snapshot` on the sample theme, made by its generator, as a user would.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "engine/media/image/ImageDecoder.h"
#include "engine/render/HeadlessGpuContext.h"
#include "tests/desktop/app/VerbTestSupport.h"
#include "tests/desktop/media/MediaTestSupport.h"

namespace kinora::desktop {
namespace {

const std::string kKinora = KINORA_EXECUTABLE;

class SnapshotCommand : public ::testing::Test {
protected:
    void SetUp() override {
        std::string why;
        if (!kn::HeadlessGpuContext::DisplayAvailable(&why)) GTEST_SKIP() << "no EGL display: " << why;
        const test::CommandResult made = test::MakeSampleTheme(folder.File("theme"));
        ASSERT_EQ(made.exitCode, 0) << "the sample generator failed: " << made.output;
    }
    test::ScratchFolder folder;
};

// Pixels of the caption colour (white) in rows [top, bottom) of a 180 x 320 snapshot.
int WhiteIn(const kn::Image& image, int top, int bottom) {
    int n = 0;
    for (int y = top; y < bottom; ++y)
        for (int x = 0; x < image.width; ++x) {
            const auto p = image.Pixel(x, y);
            n += p[0] > 200 && p[1] > 200 && p[2] > 200;
        }
    return n;
}

TEST_F(SnapshotCommand, WritesTheFirstPictureFullScreenWithItsCaptionWhereTheRecordSays) {
    const std::string out = folder.File("shots");
    const test::CommandResult r = test::RunCommand(test::Quote(kKinora) + " snapshot " +
                                                   test::Quote(folder.File("theme/sample-theme.json")) +
                                                   " --at 1.2,0 --size 180x320 -o " + test::Quote(out));
    ASSERT_EQ(r.exitCode, 0) << r.output;
    EXPECT_EQ(r.output, out + "/snapshot-0.png\n" + out + "/snapshot-1.2.png\n") << "in time order";

    const kn::DecodeResult start = kn::ImageDecoder::DecodeFile(out + "/snapshot-0.png");
    const kn::DecodeResult later = kn::ImageDecoder::DecodeFile(out + "/snapshot-1.2.png");
    ASSERT_TRUE(start.Ok()) << start.error;
    ASSERT_TRUE(later.Ok()) << later.error;
    ASSERT_EQ(later.image.width, 180);
    ASSERT_EQ(later.image.height, 320);
    // Times count from the start of the recording, which restarts the slideshow on its first
    // picture, shown whole: the dusk from corner to corner (blue at the top left, orange at the
    // bottom right) until the first change at 1.5 s, with "Evening walk" (left/top) white in the
    // top rows and nothing white below.
    ASSERT_EQ(start.image.width, 180);
    ASSERT_EQ(start.image.height, 320);
    for (const kn::Image* image : {&start.image, &later.image}) {
        const auto topLeft = image->Pixel(1, 1), bottomRight = image->Pixel(178, 318);
        EXPECT_GT(topLeft[2], topLeft[0] + 40);
        EXPECT_GT(bottomRight[0], bottomRight[2] + 40);
        EXPECT_GT(WhiteIn(*image, 35, 75), 100) << "the caption is where the record says";
        EXPECT_EQ(WhiteIn(*image, 0, 35), 0);
        EXPECT_EQ(WhiteIn(*image, 75, 320), 0);
    }
}

TEST_F(SnapshotCommand, RefusesWhatItCannotUse) {
    std::ofstream(folder.File("bad.json")) << "{ not json";
    std::ofstream(folder.File("deep.json")) << R"({"id":"x","a":)" << std::string(70000, '[') << std::string(70000, ']')
                                            << R"(,"imageList":[]})";
    {
        const test::CommandResult r = test::RunCommand(test::Quote(kKinora) + " snapshot " +
                                                       test::Quote(folder.File("deep.json")) + " --at 0 -o " +
                                                       test::Quote(folder.File("o")) + " 2>&1");
        EXPECT_NE(r.exitCode, 0) << r.output;
        EXPECT_NE(r.output.find("nested deeper than"), std::string::npos) << r.output;
    }
    for (const std::string& args : {test::Quote(folder.File("missing.json")) + " --at 0 -o " + test::Quote(folder.File("o")),
                                    test::Quote(folder.File("bad.json")) + " --at 0 -o " + test::Quote(folder.File("o")),
                                    test::Quote(folder.File("theme/sample-theme.json")) + " --at soon -o " +
                                        test::Quote(folder.File("o"))}) {
        const test::CommandResult r = test::RunCommand(test::Quote(kKinora) + " snapshot " + args + " 2>&1");
        EXPECT_NE(r.exitCode, 0) << args;
        EXPECT_NE(r.output.find("kinora snapshot: "), std::string::npos) << r.output;
    }
}

// The video ends with the music: a picture at its very end is its last frame, the sea (light
// turquoise at the top, sand at the bottom), whose caption reads on the right.
TEST_F(SnapshotCommand, TheEndOfTheVideoIsItsLastFrame) {
    const std::string out = folder.File("end");
    const test::CommandResult r = test::RunCommand(test::Quote(kKinora) + " snapshot " +
                                                   test::Quote(folder.File("theme/sample-theme.json")) +
                                                   " --at 4.5 --size 90x160 -o " + test::Quote(out));
    ASSERT_EQ(r.exitCode, 0) << r.output;
    const kn::DecodeResult end = kn::ImageDecoder::DecodeFile(out + "/snapshot-4.5.png");
    ASSERT_TRUE(end.Ok()) << end.error;
    const auto top = end.image.Pixel(2, 2), bottom = end.image.Pixel(87, 157);
    EXPECT_GT(top[1], top[0] + 60) << "turquoise water";
    EXPECT_GT(bottom[0], 0xc0) << "sand";
    EXPECT_GT(bottom[1], 0xc0) << "sand";
    // At the 30 s cap the recording stops 0.2 s on, before a frame of that time is taken: the
    // video's end is still its last frame.
    const test::CommandResult capped = test::RunCommand(test::Quote(kKinora) + " snapshot " +
                                                        test::Quote(folder.File("theme/sample-theme.json")) +
                                                        " --music-length 45 --at 30.2 --size 90x160 -o " + test::Quote(out));
    ASSERT_EQ(capped.exitCode, 0) << capped.output;
    EXPECT_TRUE(std::filesystem::exists(out + "/snapshot-30.2.png"));
}

// The sample's music is 4.5 s long: a picture after the video's end cannot be, and is refused
// before anything plays; so is one past the 30 s cap.
TEST_F(SnapshotCommand, TimesPastTheEndOfTheVideoAreRefusedAtOnce) {
    const std::string theme = test::Quote(folder.File("theme/sample-theme.json"));
    struct Case {
        std::string args;
        std::string says;
    } cases[] = {
        {"--at 0,4.6", "4.6 s is past the end of the video, which is 4.5 s long"},
        {"--at 35 --music-length 45", "35 s is past the end of the video, which is 30.2 s long"},
    };
    for (const Case& c : cases) {
        const auto started = std::chrono::steady_clock::now();
        const test::CommandResult r = test::RunCommand(test::Quote(kKinora) + " snapshot " + theme + " " + c.args +
                                                       " --size 90x160 -o " + test::Quote(folder.File("o")) + " 2>&1");
        EXPECT_EQ(r.exitCode, 2) << r.output;
        EXPECT_NE(r.output.find(c.says), std::string::npos) << r.output;
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(10));
        EXPECT_FALSE(std::filesystem::exists(folder.File("o/snapshot-0.png")));
    }
}

}  // namespace
}  // namespace kinora::desktop
