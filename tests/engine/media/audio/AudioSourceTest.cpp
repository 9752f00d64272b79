/*
 * Checks a single source sample by sample against its clip. The source is driven by a clock in
 * output frames: the first AdvanceTo sets a reference, and later ones play the difference while
 * playback is on. Output is read back as the latest n samples, oldest first, and compared with a
 * model computed straight from the clip. The tests cover volume, mute, looping, the end of a clip,
 * clock jumps, direct pulls and requests longer than the stored history.
 */
#include "engine/media/audio/AudioSource.h"

#include <gtest/gtest.h>

#include <ostream>

#include <cstdint>
#include <string>
#include <vector>

#include "tests/engine/media/audio/TestSignals.h"

namespace kn {
namespace {

constexpr int kFrameStep = kAudioOutputRate / 60;  // one 60 fps frame of output

// The samples a player must report after `played` frames of `clip`: the last n of them,
// oldest first, zeros before the start, scaled by `gain`.
std::vector<float> Expected(const AudioClip& clip, int64_t played, int n, int channel, float gain) {
    std::vector<float> out(static_cast<size_t>(n), 0.0f);
    for (int i = 0; i < n; ++i) {
        // With 800 frames played and n = 4096, the first 3296 entries stay zero and entry 3296 is
        // clip frame 0. The modulo follows a loop: frame 24800 of a 24000-frame clip reads frame
        // 800.
        const int64_t frame = played - n + i;
        if (frame >= 0) out[static_cast<size_t>(i)] = clip.Sample(frame % clip.FrameCount(), channel) * gain;
    }
    return out;
}

std::vector<float> Output(const AudioSource& source, int n, int channel) {
    // Filled with -7, which the test signals never reach, so an entry left unwritten cannot pass.
    std::vector<float> out(static_cast<size_t>(n), -7.0f);
    source.GetOutputData(out.data(), n, channel);
    return out;
}

bool AllZero(const std::vector<float>& values) {
    for (float v : values) {
        if (v != 0.0f) return false;
    }
    return true;
}

struct SignalCase {
    std::string name;
    std::shared_ptr<const AudioClip> clip;
};
// How the case reads in test names and failures.
inline void PrintTo(const SignalCase& c, std::ostream* os) { *os << c.name; }

class PlayerSignals : public testing::TestWithParam<SignalCase> {};

// Plays each signal on a 60 fps clock that starts mid-run and checks, frame by frame, that the
// reported output is the clip at the clock's position, on both channels.
TEST_P(PlayerSignals, OutputIsTheClipAtTheClockPosition) {
    const AudioClip& clip = *GetParam().clip;
    AudioSource source;
    source.SetClip(GetParam().clip);
    int64_t clock = 123457;  // frames: the player must not care where the clock stands
    // Sets the reference before Play. Without it the first step would have no earlier clock value
    // to measure its 800 frames from.
    source.AdvanceTo(clock);
    source.Play();
    int64_t played = 0;
    // Twelve steps play 9600 of 48000 frames, so no clip ends. The first five steps leave zeros at
    // the front of the 4096 samples; from the sixth on, the window is full.
    for (int frame = 0; frame < 12; ++frame) {
        clock += kFrameStep;
        played += kFrameStep;
        source.AdvanceTo(clock);
        ASSERT_TRUE(source.IsPlaying());
        EXPECT_EQ(source.TimeSamples(), played);
        for (int channel = 0; channel < 2; ++channel) {
            ASSERT_EQ(Output(source, 4096, channel), Expected(clip, played, 4096, channel, 1.0f))
                << GetParam().name << " frame " << frame << " channel " << channel;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Signals, PlayerSignals,
    testing::Values(SignalCase{"silence", AudioClip::FromMono("silence", test::Constant(0.0f, 48000))},
                    SignalCase{"constant", AudioClip::FromMono("constant", test::Constant(0.5f, 48000))},
                    SignalCase{"sine", test::Stereo(test::Sine(440, 0.8, 48000), test::Sine(660, 0.3, 48000))},
                    SignalCase{"clicks", test::Stereo(test::Clicks(4800, 48000), test::Constant(0.0f, 48000))}),
    [](const testing::TestParamInfo<SignalCase>& param) { return param.param.name; });

class PlayerState : public testing::Test {
protected:
    void SetUp() override {
        // 24000 frames are half a second, or exactly 30 steps of 800, which the end and loop tests
        // below rely on.
        clip_ = test::Stereo(test::Sine(300, 0.9, 24000), test::Sine(500, 0.6, 24000));
        source_.SetClip(clip_);
        // Matches the initial clock_ of 0, so the first Step plays exactly one frame's worth.
        source_.AdvanceTo(0);
    }
    void Step(int frames = 1) {
        for (int i = 0; i < frames; ++i) {
            clock_ += kFrameStep;
            source_.AdvanceTo(clock_);
        }
    }
    std::shared_ptr<const AudioClip> clip_;
    AudioSource source_;
    int64_t clock_ = 0;
};

TEST_F(PlayerState, ZerosBeforeTheFirstPlayAndWhileStopped) {
    Step(3);
    EXPECT_FALSE(source_.IsPlaying());
    EXPECT_TRUE(AllZero(Output(source_, 1024, 0)));
    source_.Play();
    Step(3);
    EXPECT_FALSE(AllZero(Output(source_, 1024, 0)));
    source_.Stop();
    EXPECT_FALSE(source_.IsPlaying());
    // Stop rewinds and clears the reported output at once, without waiting for the next step.
    EXPECT_EQ(source_.TimeSamples(), 0);
    EXPECT_TRUE(AllZero(Output(source_, 1024, 0)));
    Step(2);
    EXPECT_TRUE(AllZero(Output(source_, 1024, 1)));
}

TEST_F(PlayerState, VolumeScalesTheOutputAsItIsPlayed) {
    source_.SetVolume(0.25f);
    source_.Play();
    Step(4);
    // The volume was set before Play, so one gain fits the whole window.
    EXPECT_EQ(Output(source_, 2048, 1), Expected(*clip_, 4 * kFrameStep, 2048, 1, 0.25f));
    source_.SetVolume(3.0f);
    // Volumes are clamped to the range 0 to 1.
    EXPECT_EQ(source_.Volume(), 1.0f);
    source_.SetVolume(-1.0f);
    EXPECT_EQ(source_.Volume(), 0.0f);
}

TEST_F(PlayerState, MuteKeepsThePositionAndSilencesWhatIsPlayedMeanwhile) {
    source_.Play();
    Step(2);
    source_.SetMute(true);
    Step(2);
    EXPECT_EQ(source_.TimeSamples(), 4 * kFrameStep);
    // The two muted steps are the newest 1600 output frames, so this window holds nothing played
    // before the mute.
    EXPECT_TRUE(AllZero(Output(source_, 2 * kFrameStep, 0)));
    source_.SetMute(false);
    Step(1);
    // The newest frame is audible again, the muted stretch before it stays silent.
    std::vector<float> out = Output(source_, 4 * kFrameStep, 0);
    // The window covers output frames 800 to 3999. Entries 0 to 799 were played before the mute,
    // 800 to 2399 during it, and 2400 to 3199 after it, so the middle part is zeroed in the model.
    std::vector<float> expected = Expected(*clip_, 5 * kFrameStep, 4 * kFrameStep, 0, 1.0f);
    for (int i = 0; i < 2 * kFrameStep; ++i) expected[static_cast<size_t>(kFrameStep + i)] = 0.0f;
    EXPECT_EQ(out, expected);
}

TEST_F(PlayerState, PlayRestartsFromTheStartWithCleanOutput) {
    source_.Play();
    Step(10);
    source_.Play();
    EXPECT_EQ(source_.TimeSamples(), 0);
    Step(1);
    // Only 800 frames have been played since the restart, so the other 3296 entries must be zero
    // and not left over from the first ten steps.
    EXPECT_EQ(Output(source_, 4096, 0), Expected(*clip_, kFrameStep, 4096, 0, 1.0f));
}

TEST_F(PlayerState, WithoutLoopPlaybackStopsAtTheEnd) {
    source_.Play();
    Step(29);  // 23200 of 24000 frames
    EXPECT_TRUE(source_.IsPlaying());
    Step(1);  // crosses the end inside this frame
    EXPECT_FALSE(source_.IsPlaying());
    EXPECT_EQ(source_.Time(), 0.0);
    // Reaching the end clears the output as Stop does, so even the clip's last 800 frames are not
    // reported.
    EXPECT_TRUE(AllZero(Output(source_, 4096, 0)));
}

TEST_F(PlayerState, LoopWrapsAndKeepsTheOutputContinuous) {
    source_.SetLoop(true);
    source_.Play();
    Step(31);  // 24800 frames: 800 into the second pass
    EXPECT_TRUE(source_.IsPlaying());
    EXPECT_EQ(source_.TimeSamples(), 800);
    EXPECT_DOUBLE_EQ(source_.Time(), 800.0 / kAudioOutputRate);
    // The window starts at frame 20704 and crosses the wrap at 24000, so a gap or a repeated
    // sample at the seam would fail.
    EXPECT_EQ(Output(source_, 4096, 1), Expected(*clip_, 31 * kFrameStep, 4096, 1, 1.0f));
}

TEST_F(PlayerState, ALongJumpLandsOnTheRightSamples) {
    source_.SetLoop(true);
    source_.Play();
    source_.AdvanceFrames(1'000'003);
    // 41 full passes make 984000 frames, which leaves position 16003.
    EXPECT_EQ(source_.TimeSamples(), 1'000'003 % 24000);
    EXPECT_EQ(Output(source_, 8192, 0), Expected(*clip_, 1'000'003, 8192, 0, 1.0f));
}

TEST_F(PlayerState, ClockTimeDoesNotDrift) {
    // 144 fps does not divide the output rate: each frame is 333⅓ output frames.
    source_.SetLoop(true);
    source_.AdvanceToTime(0.0);
    source_.Play();
    double time = 0.0;
    for (int frame = 0; frame < 144 * 10; ++frame) {
        time += 1.0 / 144.0;
        source_.AdvanceToTime(time);
    }
    // 1440 steps make 480000 frames, exactly 20 passes, so position 0 is expected. Dropping the
    // third of a frame at each step would lose 480 frames.
    EXPECT_EQ(source_.TimeSamples(), (10 * kAudioOutputRate) % 24000);
}

TEST_F(PlayerState, ABackwardClockReReferencesWithoutPlaying) {
    source_.Play();
    Step(2);
    // The clock falls from 1600 to 100 and nothing is played; 100 becomes the new reference, so
    // the next 800 frames bring the position to 2400.
    source_.AdvanceTo(100);
    EXPECT_EQ(source_.TimeSamples(), 2 * kFrameStep);
    source_.AdvanceTo(100 + kFrameStep);
    EXPECT_EQ(source_.TimeSamples(), 3 * kFrameStep);
}

TEST_F(PlayerState, PullWritesInterleavedFramesFromTheSamePosition) {
    source_.SetVolume(0.5f);
    source_.Play();
    Step(1);
    // Two floats a frame, left then right.
    std::vector<float> pulled(2 * 256);
    EXPECT_EQ(source_.Pull(pulled.data(), 256), 256);
    EXPECT_EQ(source_.TimeSamples(), kFrameStep + 256);
    for (int i = 0; i < 256; ++i) {
        ASSERT_EQ(pulled[static_cast<size_t>(2 * i)], clip_->Sample(kFrameStep + i, 0) * 0.5f);
        ASSERT_EQ(pulled[static_cast<size_t>(2 * i + 1)], clip_->Sample(kFrameStep + i, 1) * 0.5f);
    }
    // Pulled frames enter the history as well: 800 stepped and 256 pulled frames read back as one
    // unbroken run of 1056.
    EXPECT_EQ(Output(source_, 1024, 0), Expected(*clip_, kFrameStep + 256, 1024, 0, 0.5f));
}

TEST_F(PlayerState, ReplacingTheClipStops) {
    source_.Play();
    Step(1);
    source_.SetClip(AudioClip::FromMono("other", test::Constant(0.1f, 100)));
    // Stopped by SetClip itself, with no step in between, and the old clip's samples are gone from
    // the output.
    EXPECT_FALSE(source_.IsPlaying());
    EXPECT_TRUE(AllZero(Output(source_, 64, 0)));
}

TEST_F(PlayerState, RequestsLongerThanTheHistoryArePaddedWithZeros) {
    source_.SetLoop(true);
    source_.Play();
    source_.AdvanceFrames(40000);
    const int n = AudioSource::kHistoryFrames + 100;
    std::vector<float> out = Output(source_, n, 0);
    // The padding stands at the front, where the oldest samples would be, and the stored history
    // follows it unshifted.
    for (int i = 0; i < 100; ++i) ASSERT_EQ(out[static_cast<size_t>(i)], 0.0f);
    std::vector<float> tail(out.begin() + 100, out.end());
    EXPECT_EQ(tail, Expected(*clip_, 40000, AudioSource::kHistoryFrames, 0, 1.0f));
}

}  // namespace
}  // namespace kn
