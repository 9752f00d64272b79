#pragma once
// A theme-like scene for the audio tests: a fixed-step engine, a preference store in a fresh
// folder, SoundManager with its music player, and the shared settings record wired both to
// SoundManager and to the meters that read the editing screen's.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <vector>

#include "engine/media/audio/AudioClip.h"
#include "engine/media/audio/AudioPlayer.h"
#include "engine/prefs/PrefStore.h"
#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"
#include "system/audio/AudioLevelMeter.h"
#include "system/audio/AudioMath.h"
#include "system/audio/AudioSpectrum.h"
#include "system/audio/SoundManager.h"
#include "system/host/AudioConfigData.h"

namespace kinora::test {

class AudioSceneFixture : public ::testing::Test {
protected:
    explicit AudioSceneFixture(double stepSeconds = 1.0 / 60.0)
        : engine_(std::make_unique<kn::FixedStepClock>(stepSeconds)) {}

    void SetUp() override {
        std::string pattern = (std::filesystem::path(::testing::TempDir()) / "audioXXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
        kn::PrefStore::SetCurrent(std::make_unique<kn::PrefStore>(dir_ / "prefs.sqlite"));
        AudioSpectrum::spectrumValue = 0.0f;
        AudioMath::SeedRandom(1);
        AudioLevelMeter::editingScreenAudioConfig = &config_;
        scene_ = &engine_.CreateScene("Theme1");
        soundObject_ = scene_->CreateObject("SoundManager");
        player_ = soundObject_->AddComponent<kn::AudioPlayer>();
        sound_ = soundObject_->AddComponent<SoundManager>();
        sound_->audioSourceBackground = player_;
        sound_->audioConfigData = &config_;
    }
    void TearDown() override {
        AudioLevelMeter::editingScreenAudioConfig = nullptr;
        kn::PrefStore::SetCurrent(nullptr);
        std::filesystem::remove_all(dir_);
    }

    // Plays left/right constant values as the music, long enough for any test.
    void PlayConstant(float left, float right) {
        const size_t frames = 10 * kn::kAudioOutputRate;
        std::vector<float> interleaved(frames * 2);
        for (size_t i = 0; i < frames; ++i) {
            interleaved[2 * i] = left;
            interleaved[2 * i + 1] = right;
        }
        player_->SetClip(kn::AudioClip::FromInterleaved("music", std::move(interleaved)));
        player_->Play();
    }
    // Enough frames for a full 4096-sample buffer of music.
    void Warm() { engine_.RunFrames(8); }

    kn::Engine engine_;
    std::filesystem::path dir_;
    AudioConfigData config_;
    kn::Scene* scene_ = nullptr;
    kn::GameObject* soundObject_ = nullptr;
    kn::AudioPlayer* player_ = nullptr;
    SoundManager* sound_ = nullptr;
};

}  // namespace kinora::test
