#include <gtest/gtest.h>

#include <cmath>
#include <string>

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
