// `kinora render` with the music people really have: shorter than the recording's tail, damaged
// but playable, very long, or not decodable at all; and a recording folder that fills up.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/desktop/app/VerbTestSupport.h"

namespace kinora::desktop::test {
namespace {

namespace fs = std::filesystem;

double Seconds(const nlohmann::json& probe, const char* type) { return JsonSeconds(StreamOf(probe, type)["duration"]); }

// Flips one bit in every `every`-th byte of the file's second quarter: damaged sound data, the
// file's index (at the start or the end) intact, as when a download or a card goes bad.
void FlipBits(const std::string& path, size_t every) {
    std::vector<uint8_t> bytes = ReadBytes(path);
    for (size_t i = bytes.size() / 4; i < bytes.size() / 2; i += every) bytes[i] ^= 0x10;
    std::ofstream(path, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(bytes.data()),
                                                                   static_cast<std::streamsize>(bytes.size()));
}

void Encode(const std::string& wav, const std::string& out) {
    const CommandResult r = RunCommand("ffmpeg -v error -y -i " + Quote(wav) + " " + Quote(out), true);
    ASSERT_EQ(r.exitCode, 0) << r.output;
}

// The recorder runs 0.2 s past the music; the video is cut where the music ends, so it does
// not end on the first picture again with a silent tail.
TEST(RenderMusic, TheVideoEndsWithTheMusic) {
    ThemeFolder f;
    const std::string theme = f.Theme(f.Simple(2, f.Music("m.wav", 1.0)));
    const CommandResult r = Kinora("render " + Quote(theme) + " --quality low -o " + Quote(f.File("o.mp4")));
    ASSERT_EQ(r.exitCode, 0) << r.output;
    const nlohmann::json probe = Probe(f.File("o.mp4"), true);
    EXPECT_LE(Seconds(probe, "video"), 1.0 + 1e-3);
    EXPECT_GE(Seconds(probe, "video"), 0.8);
    EXPECT_NEAR(Seconds(probe, "audio"), 1.0, 0.05);
    EXPECT_LE(std::stoi(StreamOf(probe, "video").value("nb_read_frames", "0")), 30);
    // The summary line: file, size, length, resolution, frame rate.
    EXPECT_NE(r.output.find(f.File("o.mp4") + ": "), std::string::npos) << r.output;
    EXPECT_NE(r.output.find(" s, 360x640, 30 fps"), std::string::npos) << r.output;
    // Normal events are not errors: the system's own log lines stay out of a plain run.
    EXPECT_EQ(r.output.find("[error]"), std::string::npos) << r.output;
    EXPECT_EQ(r.output.find("no handler"), std::string::npos) << r.output;
}

// Each picture is decoded once: the check decodes it as the slideshow loads it and the slideshow
// takes that result (the check's options and the slideshow's must agree, or every picture is
// decoded twice again). A picture named twice is taken once and decoded again for its second place.
TEST(RenderMusic, ThePicturesTheCheckDecodedAreTheOnesShown) {
    struct Case {
        int pictures;
        bool sameFileTwice;
        const char* says;
    } cases[] = {
        {3, false, "render: 3 pictures decoded by the check were used, 0 not"},
        {2, true, "render: 1 pictures decoded by the check were used, 0 not"},
    };
    for (const Case& c : cases) {
        ThemeFolder f;
        nlohmann::ordered_json theme = f.Simple(c.pictures, f.Music("m.wav", 0.5));
        if (c.sameFileTwice) theme["imageList"][1]["url"] = theme["imageList"][0]["url"];
        const CommandResult r = Kinora("-v render " + Quote(f.Theme(theme)) + " --quality low -o " + Quote(f.File("o.mp4")));
        ASSERT_EQ(r.exitCode, 0) << r.output;
        EXPECT_NE(r.output.find(c.says), std::string::npos) << c.says << "\n" << r.output;
    }
}

// The bar shows what the overlay shows (off a terminal: a line a stage and a quarter): 4 s of
// music step the overlay by a second, 25 %, 50 % (49.5 rounded to even), 74 %, 99 %; the file
// complete holds 99 %, the merge's end 100 %.
TEST(RenderMusic, TheProgressIsTheOverlaysPercentage) {
    ThemeFolder f;
    const std::string theme = f.Theme(f.Simple(1, f.Music("m.wav", 4.0)));
    const CommandResult r = Kinora("render " + Quote(theme) + " --quality low -o " + Quote(f.File("o.mp4")));
    ASSERT_EQ(r.exitCode, 0) << r.output;
    std::vector<std::string> lines;
    std::istringstream in(r.output);
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("recording ", 0) != 0 && line.rfind("merging ", 0) != 0) continue;
        lines.push_back(line.substr(0, line.find(',')));  // without the time left
    }
    EXPECT_EQ(lines, (std::vector<std::string>{"recording 25%", "recording 50%", "recording 99%", "merging 99%",
                                               "merging 100%"}))
        << r.output;
}

TEST(RenderMusic, DamagedButPlayableMusicIsMerged) {
    ThemeFolder f;
    const std::string wav = f.Music("clean.wav", 1.5);
    Encode(wav, f.File("flipped.mp3"));
    FlipBits(f.File("flipped.mp3"), 300);
    Encode(wav, f.File("flipped.m4a"));
    FlipBits(f.File("flipped.m4a"), 300);
    fs::copy_file(wav, f.File("truncated.wav"));
    fs::resize_file(f.File("truncated.wav"), fs::file_size(wav) * 2 / 3);
    for (const char* music : {"flipped.mp3", "flipped.m4a", "truncated.wav"}) {
        const std::string theme = f.Theme(f.Simple(1, music), std::string(music) + ".json");
        const std::string out = f.File(std::string(music) + ".mp4");
        const CommandResult r = Kinora("render " + Quote(theme) + " --quality low -o " + Quote(out));
        ASSERT_EQ(r.exitCode, 0) << music << "\n" << r.output;
        const nlohmann::json probe = Probe(out);
        EXPECT_EQ(StreamOf(probe, "audio").value("codec_name", ""), "aac") << music;
        EXPECT_GT(Seconds(probe, "audio"), 0.5) << music;
    }
}

TEST(RenderMusic, UndecodableMusicFailsBeforeTheRecording) {
    ThemeFolder f;
    std::ofstream(f.File("noise.mp3")) << std::string(20000, '\x55');
    const auto started = std::chrono::steady_clock::now();
    const CommandResult r = Kinora("render " + Quote(f.Theme(f.Simple(1, "noise.mp3"))) + " -o " + Quote(f.File("o.mp4")));
    EXPECT_EQ(r.exitCode, 1) << r.output;
    EXPECT_NE(r.output.find("audiopath: music that cannot be played"), std::string::npos) << r.output;
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(20));
    EXPECT_FALSE(fs::exists(f.File("o.mp4")));
}

// Half an hour of music: only what is played is decoded, and the music cut at the end of the
// recording fades out over its last second.
TEST(RenderMusic, LongMusicIsAcceptedAndFadesWhereItIsCut) {
    ThemeFolder f;
    const CommandResult made = RunCommand("ffmpeg -v error -y -f lavfi -i " +
                                              Quote("sine=frequency=440:sample_rate=8000:duration=1800") +
                                              " -c:a pcm_u8 " + Quote(f.File("long.wav")),
                                          true);
    ASSERT_EQ(made.exitCode, 0) << made.output;
    const std::string out = f.File("o.mp4");
    const CommandResult r = Kinora("render " + Quote(f.Theme(f.Simple(1, "long.wav"))) + " --max-length 1.3 --quality low -o " + Quote(out));
    ASSERT_EQ(r.exitCode, 0) << r.output;
    const nlohmann::json probe = Probe(out);
    EXPECT_NEAR(Seconds(probe, "audio"), 1.5, 0.06);
    // The level (mean absolute sample) near the start and in the last tenth of a second.
    const CommandResult pcm = RunCommand("ffmpeg -v error -i " + Quote(out) + " -map 0:a -ac 1 -ar 8000 -f s16le -");
    ASSERT_EQ(pcm.exitCode, 0);
    const auto* samples = reinterpret_cast<const int16_t*>(pcm.output.data());
    const size_t n = pcm.output.size() / 2;
    ASSERT_GT(n, 8000u);
    auto level = [&](size_t from, size_t to) {
        double sum = 0;
        for (size_t i = from; i < to; ++i) sum += std::abs(samples[i]);
        return sum / static_cast<double>(to - from);
    };
    EXPECT_GT(level(800, 1600), 1500.0);
    EXPECT_LT(level(n - 800, n - 100), level(800, 1600) / 5) << "faded out";
}

// A recording folder that fills up (file size limit): the failed host call ends the job at once
// with its reason instead of recording on and waiting for a merge that cannot come.
TEST(RenderMusic, AFailedHostCallEndsTheJobWithItsReason) {
    ThemeFolder f;
    // A picture of noise: its first recorded frame alone is larger than the limit below, which
    // leaves room for the run's preference store (some 60 kB).
    const CommandResult made = RunCommand("ffmpeg -v error -y -f lavfi -i " +
                                              Quote("nullsrc=s=360x640,geq=lum='random(1)*255':cb=128:cr=128") +
                                              " -frames:v 1 " + Quote(f.File("noise.png")),
                                          true);
    ASSERT_EQ(made.exitCode, 0) << made.output;
    f.Music("m.wav", 2.0);
    const std::string theme = f.Theme({{"audiopath", "m.wav"}, {"imageList", {{{"url", "noise.png"}}}}});
    const auto started = std::chrono::steady_clock::now();
    const CommandResult r = RunCommand("ulimit -f 150; trap '' XFSZ; " + Quote(KINORA_EXECUTABLE) + " render " +
                                           Quote(theme) + " -o " + Quote(f.File("o.mp4")),
                                       true);
    EXPECT_EQ(r.exitCode, 1) << r.output;
    EXPECT_NE(r.output.find("kinora render: the host's renderFrame failed: "), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("File too large"), std::string::npos) << r.output;
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(60));
    EXPECT_FALSE(fs::exists(f.File("o.mp4")));
}

}  // namespace
}  // namespace kinora::desktop::test
