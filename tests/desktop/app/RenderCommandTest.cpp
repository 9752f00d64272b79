// The main job end to end: `kinora render` on the bundled sample theme, checked with ffprobe.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <nlohmann/json.hpp>

#include "tests/desktop/app/VerbTestSupport.h"
#include "tests/desktop/media/MediaTestSupport.h"

namespace {

using namespace kinora::desktop::test;

const std::string kKinora = KINORA_EXECUTABLE;
const std::string kExamples = KINORA_EXAMPLES;

void ExpectColour(const std::vector<uint8_t>& rgb, int width, int x, int y, Rgb want, const char* what) {
    size_t i = (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 3u;
    for (size_t c = 0; c < 3; ++c)
        EXPECT_NEAR(rgb.at(i + c), want[c], 24) << what << " channel " << c;
}

TEST(RenderCommand, SampleThemeBecomesAnH264VideoWithItsMusic) {
    ScratchFolder dir;
    auto made = MakeSampleTheme(dir.File("theme"));
    ASSERT_EQ(made.exitCode, 0) << made.output;
    const std::string out = dir.File("video/sample.mp4");
    std::filesystem::create_directories(dir.Path() / "video");
    std::ofstream(out) << "an older file at the output path, to be replaced (-y)";
    auto run = RunCommand(kKinora + " render " + Quote(dir.File("theme/sample-theme.json")) + " -y -o " + Quote(out), true);
    ASSERT_EQ(run.exitCode, 0) << run.output;

    nlohmann::json probe = Probe(out, true);
    nlohmann::json video = StreamOf(probe, "video");
    nlohmann::json audio = StreamOf(probe, "audio");
    EXPECT_EQ(video.value("codec_name", ""), "h264");
    // The quality view opens on high: the host's encoder scales the 720 x 1280 frames up.
    EXPECT_EQ(video.value("width", 0), 1080);
    EXPECT_EQ(video.value("height", 0), 1920);
    // 4.5 s of music at 30 frames per second: the recorder's 0.2 s past the music are cut.
    EXPECT_NEAR(std::stoi(video.value("nb_read_frames", "0")), 135, 4);
    EXPECT_EQ(audio.value("codec_name", ""), "aac");
    EXPECT_NEAR(std::stod(probe["format"].value("duration", "0")), 4.5, 0.05);

    // Three pictures at 1.5 s each, each fading in over 2 s: the dusk sky first, the sea last
    // (their top-left corners, taken late in each picture's time, when the fade is nearly done).
    ExpectColour(DecodeFrameRgb(out, 42, 1080, 1920), 1080, 6, 6, {0x1e, 0x3c, 0x72}, "first picture");
    // The last frame: the video ends with the music (a few frames short of it at most).
    const int last = std::stoi(video.value("nb_read_frames", "1")) - 1;
    ExpectColour(DecodeFrameRgb(out, last, 1080, 1920), 1080, 6, 6, {0x40, 0xc9, 0xc6}, "last picture");
    // The first change is the theme's heart, halfway at 2 s: the dusk picture still shows in the
    // corner while the middle already shows the next picture (far from the dusk's orange).
    const std::vector<uint8_t> heart = DecodeFrameRgb(out, 60, 1080, 1920);
    ExpectColour(heart, 1080, 6, 6, {0x1e, 0x3c, 0x72}, "outside the heart");
    const size_t middle = (960u * 1080u + 540u) * 3u;
    EXPECT_GT(std::abs(static_cast<int>(heart.at(middle)) - 0xf2) + std::abs(static_cast<int>(heart.at(middle + 1)) - 0xa5), 120)
        << "the middle of the frame still shows the first picture halfway through the heart";
    // Nothing else is left next to the output.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path() / "video"), {}), 1);
}

// Mean absolute difference of two RGB frames of `width` over the rectangle [x0, x1) x [y0, y1).
double Difference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b, int width, int x0, int y0, int x1,
                  int y1) {
    double sum = 0.0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            for (size_t c = 0; c < 3; ++c) {
                const size_t i = (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 3u + c;
                sum += std::abs(static_cast<int>(a.at(i)) - static_cast<int>(b.at(i)));
            }
    return sum / (3.0 * (x1 - x0) * (y1 - y0));
}

// The demo theme names an effect of each package and a filter: through the session (catalogue,
// loading sequence, panels) they are all in the video, which a render of the same theme without
// them shows by difference: the frame in the corners, the equalizer's bars at the bottom, the
// filter's colours over the picture.
TEST(RenderCommand, TheDemoThemesEffectsAreInTheVideo) {
    ScratchFolder dir;
    auto made = MakeSampleTheme(dir.File("theme"));
    ASSERT_EQ(made.exitCode, 0) << made.output;
    std::ifstream in(kExamples + "/demo-theme.json");
    nlohmann::json demo = nlohmann::json::parse(in);
    for (const char* kind : {"particlePath", "equalizerPath", "framePath", "overlayPath"}) {
        const std::string name = std::filesystem::path(demo[kind]["path"].get<std::string>()).filename().string();
        demo[kind]["path"] = std::string(KINORA_PACKAGES_DIR) + "/" + name;
    }
    nlohmann::json plain = demo;
    for (const char* key : {"particle", "equalizer", "frame", "overlay", "filter", "particlePath", "equalizerPath",
                            "framePath", "overlayPath"})
        plain.erase(key);
    std::ofstream(dir.File("theme/demo.json")) << demo.dump();
    std::ofstream(dir.File("theme/plain.json")) << plain.dump();
    for (const char* name : {"demo", "plain"}) {
        auto run = RunCommand(kKinora + " render " + Quote(dir.File(std::string("theme/") + name + ".json")) +
                                  " --quality low -o " + Quote(dir.File(std::string(name) + ".mp4")),
                              true);
        ASSERT_EQ(run.exitCode, 0) << name << "\n" << run.output;
    }
    // Frame 20 (0.67 s): the first picture alone, before any transition.
    const std::vector<uint8_t> withEffects = DecodeFrameRgb(dir.File("demo.mp4"), 20, 360, 640);
    const std::vector<uint8_t> without = DecodeFrameRgb(dir.File("plain.mp4"), 20, 360, 640);
    EXPECT_GT(Difference(withEffects, without, 360, 0, 0, 40, 40), 25.0) << "the frame's corner";
    EXPECT_GT(Difference(withEffects, without, 360, 60, 560, 300, 600), 25.0) << "the equalizer's bars";
    EXPECT_GT(Difference(withEffects, without, 360, 100, 250, 260, 400), 6.0) << "the filter over the picture";
}

TEST(RenderCommand, ThemeWithoutReadableMusicFailsAndWritesNothing) {
    ScratchFolder dir;
    std::ofstream(dir.File("theme.json"))
        << R"({"id":"t","audiopath":"missing.mp3","imageList":[{"url":"a.png","text":"x"}]})";
    const std::string out = dir.File("out.mp4");
    auto run = RunCommand(kKinora + " render " + Quote(dir.File("theme.json")) + " -o " + Quote(out), true);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.output.find("missing.mp3"), std::string::npos) << run.output;
    EXPECT_FALSE(std::filesystem::exists(out));

    run = RunCommand(kKinora + " render " + Quote(dir.File("nope.json")) + " -o " + Quote(out), true);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.output.find("cannot read"), std::string::npos) << run.output;
}

}  // namespace
