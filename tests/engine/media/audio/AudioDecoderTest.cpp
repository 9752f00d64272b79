/*
 * Checks that encoded files decode to the expected clip at the output rate and that failures
 * explain themselves. The format cases share one generated WAV, encode it to their own format,
 * decode it, and then follow the clip through a source and a listener to compare samples and
 * spectrum. The failure cases build damaged or unsuitable files in a temporary folder and match
 * the message against the path and a cause. A final case checks that left and right are not
 * swapped or mixed.
 */
#include "engine/media/audio/AudioDecoder.h"

#include <gtest/gtest.h>

#include <ostream>

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/media/audio/AudioListener.h"
#include "engine/media/audio/AudioSource.h"
#include "tests/engine/media/audio/TestSignals.h"

namespace kn {
namespace {

constexpr int kSourceRate = 44100;      // not the output rate, so decoding must resample
constexpr double kSeconds = 2.0;
constexpr double kToneHz = 750.0;       // bin 32 of a 1024-bin spectrum at 48 kHz
constexpr double kAmplitude = 0.5;
// 48000 / 30 = 1600 output frames for each step of the 30 fps clock.
constexpr int64_t kVideoFrame = kAudioOutputRate / 30;
// 800 frames of slack on an expected 96000, since a decoded length need not match the source to
// the sample.
constexpr int64_t kDurationTolerance = kAudioOutputRate / 60;  // one 60 fps frame

struct FormatCase {
    std::string extension;
    std::string codecArgs;
};
// How the case reads in test names and failures.
inline void PrintTo(const FormatCase& c, std::ostream* os) { *os << c.extension; }

class DecodeFormats : public testing::TestWithParam<FormatCase> {
protected:
    // Runs once for the suite, so the format cases share a single source tone of 2.0 * 44100 =
    // 88200 samples.
    static void SetUpTestSuite() {
        folder_ = std::make_unique<test::TempFolder>("decode");
        std::vector<float> tone = test::Sine(kToneHz, kAmplitude, static_cast<int64_t>(kSeconds * kSourceRate), kSourceRate);
        test::WriteWav(folder_->Path() / "tone.wav", tone, 1, kSourceRate);
    }
    static void TearDownTestSuite() { folder_.reset(); }
    // Static because the suite-level set-up and tear-down are static and have no fixture object to
    // work on.
    static std::unique_ptr<test::TempFolder> folder_;
};
std::unique_ptr<test::TempFolder> DecodeFormats::folder_;

TEST_P(DecodeFormats, DecodesTheToneAndPlaysIt) {
    const FormatCase& format = GetParam();
    // The extension keeps the cases apart in the shared folder, and the "-encoded" part keeps the
    // wav case from overwriting its own input, tone.wav.
    const auto file = folder_->Path() / ("tone-encoded." + format.extension);
    ASSERT_TRUE(test::Encode(folder_->Path() / "tone.wav", format.codecArgs, file)) << format.extension;

    AudioDecodeResult result = AudioDecoder::DecodeFile(file.string());
    ASSERT_TRUE(result.Ok()) << result.error;
    const AudioClip& clip = *result.clip;
    EXPECT_EQ(clip.Name(), "tone-encoded." + format.extension);
    EXPECT_NEAR(static_cast<double>(clip.FrameCount()), kSeconds * kAudioOutputRate, kDurationTolerance) << format.extension;

    // Mono in, both sides out, identical.
    for (int64_t i = 0; i < clip.FrameCount(); i += 997) ASSERT_EQ(clip.Sample(i, 0), clip.Sample(i, 1));

    // Through the player on a 30 fps clock: output is the decoded clip at the clock position.
    AudioListener listener;
    AudioSource source;
    listener.Attach(source);
    source.SetClip(result.clip);
    // Gives the source its clock reference before Play, so the first step counts exactly 1600
    // frames.
    source.AdvanceTo(0);
    source.Play();
    int64_t clock = 0;
    // 30 steps of 1600 frames play 48000, half of the two-second clip. Playback is therefore still
    // running and more than the 4096 samples read below have been played.
    for (int frame = 0; frame < 30; ++frame) {
        clock += kVideoFrame;
        source.AdvanceTo(clock);
    }
    std::vector<float> out(4096);
    source.GetOutputData(out.data(), 4096, 1);
    // The newest sample comes last: out[0] is clip frame 43904 and out[4095] is frame 47999.
    // Equality is exact because the source plays at full volume.
    for (int i = 0; i < 4096; ++i) ASSERT_EQ(out[static_cast<size_t>(i)], clip.Sample(clock - 4096 + i, 1)) << i;

    // And it is still the tone: its bin carries the amplitude, the rest is quiet.
    std::vector<float> spectrum(1024);
    listener.GetSpectrumData(spectrum.data(), 1024, 0);
    // The wide tolerance allows for what the lossy formats do to the amplitude. Bin 200 is at 200
    // * 23.4375 = 4687.5 Hz, far from the 750 Hz tone.
    EXPECT_NEAR(spectrum[32], kAmplitude, 0.05) << format.extension;
    EXPECT_LT(spectrum[200], 0.01f) << format.extension;
}

// The extension doubles as the test name, so it has to stay within letters, digits and
// underscores, as GoogleTest requires.
INSTANTIATE_TEST_SUITE_P(Formats, DecodeFormats,
                         testing::Values(FormatCase{"mp3", "-c:a libmp3lame -b:a 128k"},
                                         FormatCase{"m4a", "-c:a aac -b:a 128k"},
                                         FormatCase{"wav", "-c:a pcm_s16le"},
                                         FormatCase{"flac", "-c:a flac"},
                                         FormatCase{"ogg", "-c:a libvorbis -q:a 4"},
                                         FormatCase{"opus", "-c:a libopus -b:a 96k"}),
                         [](const testing::TestParamInfo<FormatCase>& param) { return param.param.extension; });

class DecodeFailures : public testing::Test {
protected:
    void SetUp() override {
        // Four seconds of tone, which is where the 4.0 s in the truncation messages comes from.
        test::WriteWav(folder_.Path() / "tone.wav", test::Sine(440, 0.5, 4 * 48000, 48000), 1, 48000);
    }
    std::filesystem::path Make(const std::string& name) const { return folder_.Path() / name; }
    test::TempFolder folder_{"decode-fail"};
};

TEST_F(DecodeFailures, EachFailureNamesTheFileAndTheCause) {
    ASSERT_TRUE(test::Encode(Make("tone.wav"), "-c:a libmp3lame", Make("good.mp3")));
    ASSERT_TRUE(test::Encode(Make("tone.wav"), "-c:a aac", Make("good.m4a")));
    test::WriteNoise(Make("noise.mp3"), 64 * 1024, 1234);
    test::CopyPrefix(Make("good.mp3"), Make("head.mp3"), 300);
    // Half an m4a is expected to fail as unrecognised, unlike half an MP3 or FLAC, which must be
    // reported as truncated.
    test::CopyPrefix(Make("good.m4a"), Make("half.m4a"), static_cast<size_t>(std::filesystem::file_size(Make("good.m4a")) / 2));
    // A plain PCM WAV header takes 44 bytes, so this copy has a header and no samples after it.
    test::CopyPrefix(Make("tone.wav"), Make("header.wav"), 44);
    ASSERT_TRUE(test::Encode(Make("tone.wav"), "-c:a flac", Make("good.flac")));
    for (const char* name : {"good.mp3", "good.flac"}) {
        const std::string half = std::string("half") + std::filesystem::path(name).extension().string();
        test::CopyPrefix(Make(name), Make(half), static_cast<size_t>(std::filesystem::file_size(Make(name)) / 2));
    }
    // A directory with an audio extension, so the name alone cannot make it pass for a file.
    std::filesystem::create_directory(Make("folder.mp3"));

    struct Case {
        std::string file;
        std::string cause;  // part of the message
    };
    // Half the MP3's bytes hold half its time, so its case pins 2.0 s. A FLAC's bytes need not be
    // spread evenly over time, so that case leaves out the decoded length.
    const std::vector<Case> cases = {
        {"missing.mp3", "No such file or directory"},
        {"noise.mp3", "not a recognisable audio file, or damaged"},
        {"head.mp3", "not a recognisable audio file, or damaged"},
        {"half.m4a", "not a recognisable audio file, or damaged"},
        {"half.mp3", "truncated: holds 2.0 s of the 4.0 s its header declares"},
        {"half.flac", "s of the 4.0 s its header declares"},
        {"header.wav", "no audio could be decoded"},
        {"folder.mp3", "Is a directory"},
    };
    for (const Case& c : cases) {
        const std::string path = Make(c.file).string();
        AudioDecodeResult result = AudioDecoder::DecodeFile(path);
        EXPECT_FALSE(result.Ok()) << c.file;
        // The prefix must carry the full path as it was passed in; the cause is matched
        // separately, so it may stand anywhere in the message.
        EXPECT_NE(result.error.find("audio: cannot decode \"" + path + "\": "), std::string::npos) << result.error;
        EXPECT_NE(result.error.find(c.cause), std::string::npos) << result.error;
    }
}

// Music is read from local files only: a path naming another protocol is refused even when
// the files it names exist; the file protocol's own form still reads.
TEST_F(DecodeFailures, PathsNamingAnotherProtocolAreRefused) {
    const std::string tone = Make("tone.wav").string();
    for (const std::string& path : {"concat:" + tone + "|" + tone, "subfile,,start,0,end,0,,:" + tone,
                                    std::string("pipe:0"), std::string("http://127.0.0.1:9/tone.wav")}) {
        AudioDecodeResult result = AudioDecoder::DecodeFile(path);
        EXPECT_FALSE(result.Ok()) << path;
        EXPECT_NE(result.error.find("not a local file"), std::string::npos) << result.error;
    }
    // Shows that the refusals above are about the protocol named, not about having a prefix at
    // all.
    EXPECT_TRUE(AudioDecoder::DecodeFile("file:" + tone).Ok());
}

TEST_F(DecodeFailures, StereoChannelsKeepTheirSides) {
    std::vector<float> interleaved;
    std::vector<float> left = test::Sine(440, 0.5, 4800, 48000);
    // The left side is a tone and the right a constant -0.25, so swapped or mixed channels differ
    // at once.
    for (float v : left) {
        interleaved.push_back(v);
        interleaved.push_back(-0.25f);
    }
    test::WriteWav(Make("stereo.wav"), interleaved, 2, 48000);
    AudioDecodeResult result = AudioDecoder::DecodeFile(Make("stereo.wav").string());
    ASSERT_TRUE(result.Ok()) << result.error;
    ASSERT_EQ(result.clip->FrameCount(), 4800);
    for (int64_t i = 0; i < 4800; ++i) {
        // One step of a 16-bit sample is the most that the trip through the WAV file may change.
        ASSERT_NEAR(result.clip->Sample(i, 0), left[static_cast<size_t>(i)], 1.0 / 32767);
        ASSERT_NEAR(result.clip->Sample(i, 1), -0.25, 1.0 / 32767);
    }
}

}  // namespace
}  // namespace kn
