#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "system/audio/FilledScaleEffect.h"
#include "tests/system/audio/AudioSceneFixture.h"

namespace kinora {
namespace {

// A meter that measures channel 0 and keeps what it saw, for reading the shared algorithm.
class ProbeMeter : public kn::ComponentBase<ProbeMeter, AudioLevelMeter> {
public:
    float level = -1.0f;
    float t = -1.0f;

protected:
    void Update() override {
        level = GetRMS();
        t = Normalise(level);
    }
};

class AudioLevel : public test::AudioSceneFixture {};

struct LevelCase {
    std::string name;
    float sample;
    float sensitivity;
    float level;
    float t;
};

TEST_F(AudioLevel, LevelAndNormalisedValue) {
    const LevelCase cases[] = {
        {"silence", 0.0f, 0.1f, 0.0f, 0.0f},
        {"half at 0.1", 0.5f, 0.1f, std::sqrt(0.025f), (std::sqrt(0.025f) - 0.1f) / 0.15f},
        {"half at 0.5 (x sqrt 5)", 0.5f, 0.5f, std::sqrt(0.025f) * std::sqrt(5.0f), 1.0f},
        {"quiet: below the floor", 0.2f, 0.1f, std::sqrt(0.004f), 0.0f},
    };
    auto* probe = scene_->CreateObject("probe")->AddComponent<ProbeMeter>();
    for (const LevelCase& c : cases) {
        SCOPED_TRACE(c.name);
        config_.audioBeatSensitivty = c.sensitivity;
        PlayConstant(c.sample, c.sample);
        Warm();
        EXPECT_NEAR(probe->level, c.level, 1e-5);
        EXPECT_NEAR(probe->t, c.t, 1e-4);
    }
    EXPECT_NEAR((std::sqrt(0.025f) - 0.1f) / 0.15f, 0.387f, 1e-3);  // the worked figure
}

TEST_F(AudioLevel, SettingsChangesReachTheMeterWithoutACopy) {
    auto* probe = scene_->CreateObject("probe")->AddComponent<ProbeMeter>();
    PlayConstant(0.5f, 0.5f);
    Warm();
    const float before = probe->level;
    config_.audioBeatSensitivty = 0.4f;  // the beat slider
    engine_.Step();
    EXPECT_NEAR(probe->level, before * 2.0f, 1e-5);
}

TEST_F(AudioLevel, AMissingOrDestroyedPlayerReadsZero) {
    auto* probe = scene_->CreateObject("probe")->AddComponent<ProbeMeter>();
    PlayConstant(0.5f, 0.5f);
    Warm();
    EXPECT_GT(probe->level, 0.1f);
    engine_.Destroy(player_);
    engine_.RunFrames(2);
    EXPECT_EQ(probe->level, 0.0f);
    EXPECT_EQ(probe->t, 0.0f);

    sound_->audioSourceBackground = nullptr;  // never set for meters started from now on
    auto* late = scene_->CreateObject("late")->AddComponent<ProbeMeter>();
    engine_.RunFrames(2);
    EXPECT_EQ(late->level, 0.0f);
}

// Stops the music in its update, between the meters before it and those after it.
class MusicStopper : public kn::ComponentBase<MusicStopper> {
public:
    kn::AudioPlayer* player = nullptr;
    bool armed = false;

protected:
    void Update() override {
        if (armed && player) player->Stop();
        armed = false;
    }
};

// Meters of the same settings share one measure of the music, but only while its output is the
// same: each meter reads what the output holds when it measures (the music moving on, or
// stopped between two meters of one frame), and a meter of other settings measures its own.
TEST_F(AudioLevel, MetersShareAMeasureOnlyWhileTheOutputIsTheSame) {
    const size_t frames = 10 * kn::kAudioOutputRate;
    std::vector<float> loudThenQuiet(frames * 2);
    for (size_t i = 0; i < frames; ++i) loudThenQuiet[2 * i] = loudThenQuiet[2 * i + 1] = i < frames / 20 ? 0.5f : 0.1f;
    player_->SetClip(kn::AudioClip::FromInterleaved("music", std::move(loudThenQuiet)));
    player_->Play();
    auto* first = scene_->CreateObject("first")->AddComponent<ProbeMeter>();
    auto* stopper = scene_->CreateObject("stopper")->AddComponent<MusicStopper>();
    stopper->player = player_;
    auto* second = scene_->CreateObject("second")->AddComponent<ProbeMeter>();
    AudioConfigData other = config_;
    other.audioBeatSensitivty = config_.audioBeatSensitivty * 4.0f;
    auto* louder = scene_->CreateObject("louder")->AddComponent<ProbeMeter>();
    engine_.Step();  // the meters look their settings up as they start
    louder->audioConfigData = &other;
    Warm();
    const float loud = std::sqrt(0.25f * config_.audioBeatSensitivty);
    EXPECT_NEAR(first->level, loud, 1e-5);
    EXPECT_EQ(second->level, first->level);
    EXPECT_NEAR(louder->level, 2.0f * loud, 1e-5);
    engine_.RunFrames(60);  // the quiet part fills the meters' buffers
    const float quiet = std::sqrt(0.01f * config_.audioBeatSensitivty);
    EXPECT_NEAR(first->level, quiet, 1e-5);
    EXPECT_EQ(second->level, first->level);
    EXPECT_NEAR(louder->level, 2.0f * quiet, 1e-5);
    stopper->armed = true;
    engine_.Step();
    EXPECT_NEAR(first->level, quiet, 1e-5) << "measured before the stop";
    EXPECT_EQ(second->level, 0.0f) << "measured after it, in the same frame";
    EXPECT_EQ(louder->level, 0.0f);
}

TEST_F(AudioLevel, EqualBoundsNormaliseToZero) {
    auto* probe = scene_->CreateObject("probe")->AddComponent<ProbeMeter>();
    probe->MinRMS = probe->MaxRMS = 0.15f;
    PlayConstant(1.0f, 1.0f);
    Warm();
    EXPECT_GT(probe->level, 0.3f);
    EXPECT_EQ(probe->t, 0.0f);
}

TEST_F(AudioLevel, TheBufferIsMadeOnceWithTheSizeAtStart) {
    auto* probe = scene_->CreateObject("probe")->AddComponent<ProbeMeter>();
    probe->qSamples = 1024;
    engine_.Step();
    EXPECT_EQ(probe->samples.size(), 1024u);
    const float* buffer = probe->samples.data();
    PlayConstant(0.5f, 0.5f);
    Warm();
    EXPECT_EQ(probe->samples.data(), buffer);
    EXPECT_NEAR(probe->level, std::sqrt(0.025f), 1e-5);
}

TEST_F(AudioLevel, FilledScaleEffectChannels) {
    struct Case {
        ChannelType channel;
        float level;
    };
    const float left = std::sqrt(0.5f * 0.5f * 0.1f);
    const float right = std::sqrt(0.25f * 0.25f * 0.1f);
    const Case cases[] = {{ChannelType::left, left}, {ChannelType::right, right}, {ChannelType::both, left + right}};
    auto* effect = scene_->CreateObject("fill")->AddComponent<FilledScaleEffect>();
    PlayConstant(0.5f, 0.25f);
    Warm();
    for (const Case& c : cases) {
        effect->ChannelType = c.channel;
        EXPECT_NEAR(effect->GetRMS(), c.level, 1e-5) << static_cast<int>(c.channel);
    }
    PlayConstant(0.5f, 0.5f);
    Warm();
    effect->ChannelType = ChannelType::both;
    EXPECT_NEAR(effect->GetRMS(), 2 * left, 1e-5);  // twice one channel
}

}  // namespace
}  // namespace kinora
