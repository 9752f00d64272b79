#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "engine/ui/Graphic.h"
#include "system/audio/AudioSpectrum.h"
#include "system/audio/AudioSyncFill.h"
#include "tests/system/audio/AudioSceneFixture.h"

namespace kinora {
namespace {

class AudioSpectrumTest : public test::AudioSceneFixture {
protected:
    // Mono music: `hz` at `amplitude`, sounding only in the first `onSeconds` of every
    // `periodSeconds` (the whole time when they are equal).
    void PlayTone(double hz, double amplitude, double onSeconds = 1, double periodSeconds = 1) {
        const int frames = 10 * kn::kAudioOutputRate;
        std::vector<float> mono(static_cast<size_t>(frames));
        for (int i = 0; i < frames; ++i) {
            const double t = static_cast<double>(i) / kn::kAudioOutputRate;
            const bool on = std::fmod(t, periodSeconds) < onSeconds;
            mono[static_cast<size_t>(i)] = on ? static_cast<float>(amplitude * std::sin(2 * std::numbers::pi * hz * t)) : 0.0f;
        }
        player_->SetClip(kn::AudioClip::FromMono("tone", mono));
        player_->Play();
    }
};

TEST_F(AudioSpectrumTest, PublishesOneHundredTimesTheLowestBin) {
    auto* spectrum = scene_->CreateObject("spectrum")->AddComponent<AudioSpectrum>();
    PlayTone(60, 0.8);
    Warm();
    std::vector<float> bins(128);
    kn::AudioPlayer::ListenerSpectrum(bins.data(), 128, 0);
    EXPECT_FLOAT_EQ(AudioSpectrum::spectrumValue, 100 * bins[0]);
    EXPECT_EQ(spectrum->m_audioSpectrum.size(), 128u);
    EXPECT_GT(AudioSpectrum::spectrumValue, 30.0f);

    PlayTone(5000, 0.8);
    Warm();
    EXPECT_LT(AudioSpectrum::spectrumValue, 1.0f);  // Hamming side lobes only

    player_->Stop();
    engine_.Step();
    EXPECT_EQ(AudioSpectrum::spectrumValue, 0.0f);
}

TEST_F(AudioSpectrumTest, AnEmptyArrayLeavesTheValueAlone) {
    auto* spectrum = scene_->CreateObject("spectrum")->AddComponent<AudioSpectrum>();
    engine_.Step();
    spectrum->m_audioSpectrum.clear();
    AudioSpectrum::spectrumValue = 42.0f;
    PlayTone(60, 0.8);
    Warm();
    EXPECT_EQ(AudioSpectrum::spectrumValue, 42.0f);
}

// From music to beats: a bass note sounding for 0.25 s of every 0.5 s crosses the threshold
// up and down; each crossing more than timeStep after the previous beat is a beat.
TEST_F(AudioSpectrumTest, ABassPulseDrivesABeatSyncer) {
    scene_->CreateObject("spectrum")->AddComponent<AudioSpectrum>();
    kn::GameObject* object = scene_->CreateObject("fill");
    auto* image = object->AddComponent<kn::UiImage>();
    image->fillAmount = 0.0f;
    auto* fill = object->AddComponent<AudioSyncFill>();
    fill->bias = 20.0f;
    fill->timeStep = 0.1f;
    fill->timeToBeat = 0.05f;
    fill->restSmoothTime = 10.0f;
    fill->beatValue = 1.0f;
    fill->resetVaule = 0.0f;
    PlayTone(60, 0.8, 0.25, 0.5);
    // Each beat sends the fill to 1, and resting brings it well below 0.5 before the next.
    int beats = 0;
    bool low = true;
    for (int frame = 0; frame < 120; ++frame) {  // 2 s: four pulses, eight crossings
        engine_.Step();
        if (low && image->fillAmount >= 0.999f) {
            ++beats;
            low = false;
        } else if (image->fillAmount < 0.5f) {
            low = true;
        }
    }
    EXPECT_GE(beats, 7);
    EXPECT_LE(beats, 8);
}

}  // namespace
}  // namespace kinora
