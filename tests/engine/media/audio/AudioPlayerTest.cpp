/*
 * Checks the audio player component inside a running engine, where stepping the engine moves the
 * clock that playback follows. The fixture builds a scene with one object, adds a player and gives
 * it a stereo clip; tests then play, step and compare the output with clip samples. Static
 * listener calls read the combined sound of the players. Further tests cover deactivation, copying
 * an object, and loading clips in the background while music plays.
 */
#include "engine/media/audio/AudioPlayer.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>
#include <vector>

#include "engine/log/Log.h"
#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"
#include "tests/engine/media/audio/TestSignals.h"

namespace kn {
namespace {

class AudioPlayerTest : public testing::Test {
protected:
    void SetUp() override {
        Scene& scene = engine_.CreateScene("audio");
        object_ = scene.CreateObject("music");
        player_ = object_->AddComponent<AudioPlayer>();
        // Two seconds of a different tone and level on each side, so a mix-up of channels or
        // positions changes the samples.
        clip_ = test::Stereo(test::Sine(200, 0.7, 96000), test::Sine(300, 0.2, 96000));
        player_->SetClip(clip_);
    }
    std::vector<float> Output(int n, int channel) const {
        std::vector<float> out(static_cast<size_t>(n));
        player_->GetOutputData(out.data(), n, channel);
        return out;
    }
    Engine engine_;  // fixed 60 fps steps
    GameObject* object_ = nullptr;
    AudioPlayer* player_ = nullptr;
    std::shared_ptr<const AudioClip> clip_;
};

TEST_F(AudioPlayerTest, FollowsTheFrameClockFromTheFrameItStarted) {
    engine_.RunFrames(5);
    player_->Play();  // between frames: starts at the last frame's time
    EXPECT_EQ(Output(64, 0), std::vector<float>(64, 0.0f));
    engine_.RunFrames(10);
    EXPECT_NEAR(player_->time(), 10.0 / 60.0, 1e-9);
    std::vector<float> out = Output(4096, 1);
    // Ten steps of 800 frames play 8000, so the 4096 samples read are clip frames 3904 to 7999.
    // The five steps before Play must not count.
    for (int i = 0; i < 4096; ++i) ASSERT_EQ(out[static_cast<size_t>(i)], clip_->Sample(8000 - 4096 + i, 1));
}

TEST_F(AudioPlayerTest, EveryReaderInAFrameSeesTheSameOutput) {
    player_->Play();
    engine_.RunFrames(3);
    std::vector<float> first = Output(1024, 0);
    // Reading must not move playback on, or the second read would return later samples.
    std::vector<float> again = Output(1024, 0);
    EXPECT_EQ(first, again);
}

TEST_F(AudioPlayerTest, TheListenerHearsPlayersAndForgetsDestroyedOnes) {
    // 60 Hz falls in bin 0 of a 128-bin spectrum, the bin checked before and after the object is
    // destroyed.
    player_->SetClip(AudioClip::FromMono("low", test::Sine(60, 0.8, 96000)));
    player_->Play();
    engine_.RunFrames(20);
    std::vector<float> spectrum(128);
    AudioPlayer::ListenerSpectrum(spectrum.data(), 128, 0);
    EXPECT_GT(spectrum[0], 0.3f);
    // Neither object_ nor player_ may be used after this. The static ListenerSpectrum needs no
    // player, so it can still show the silence.
    engine_.Destroy(object_);
    engine_.Step();
    AudioPlayer::ListenerSpectrum(spectrum.data(), 128, 0);
    EXPECT_EQ(spectrum[0], 0.0f);
}

TEST_F(AudioPlayerTest, TheListenersOutputIsEveryPlayerBroughtUpToTheCurrentFrame) {
    GameObject* other = engine_.activeScene()->CreateObject("voice");
    auto* voice = other->AddComponent<AudioPlayer>();
    voice->SetClip(AudioClip::FromMono("voice", test::Constant(0.25f, 96000)));
    player_->Play();
    voice->Play();
    engine_.RunFrames(6);  // nobody reads either player during these frames
    std::vector<float> heard(800);
    // Six steps play 4800 frames, so the newest 800 start at clip frame 4000. A player that was
    // not brought up to date would add the wrong samples or none.
    AudioPlayer::ListenerOutput(heard.data(), 800, 1);
    // The last frame's 800 output frames (48 kHz at 60 fps), both players summed.
    for (int i = 0; i < 800; ++i)
        ASSERT_FLOAT_EQ(heard[static_cast<size_t>(i)], clip_->Sample(4000 + i, 1) + 0.25f) << i;
    voice->SetMute(true);
    engine_.Step();
    AudioPlayer::ListenerOutput(heard.data(), 800, 1);
    // Seven steps have played 5600 frames, so the last sample is clip frame 5599, now without the
    // voice's 0.25.
    EXPECT_FLOAT_EQ(heard[799], clip_->Sample(5599, 1));  // a muted player adds nothing
}

TEST_F(AudioPlayerTest, DeactivatingTheObjectStopsTheMusic) {
    player_->Play();
    engine_.RunFrames(2);
    object_->SetActive(false);
    // Checked without another step: playback has to stop as part of the deactivation.
    EXPECT_FALSE(player_->isPlaying());
}

TEST_F(AudioPlayerTest, ATemplateCopyTakesClipAndSettingsButNotPlayback) {
    player_->SetVolume(0.5f);
    player_->SetLoop(true);
    player_->Play();
    // Copied while the original is playing, so the copy would show it if the playing state were
    // carried over.
    GameObject* copy = engine_.activeScene()->Instantiate(*object_);
    auto* other = copy->GetComponent<AudioPlayer>();
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(other->clip(), clip_);
    EXPECT_EQ(other->volume(), 0.5f);
    EXPECT_TRUE(other->loop());
    EXPECT_FALSE(other->isPlaying());
}

}  // namespace
}  // namespace kn

namespace kn {
namespace {

TEST_F(AudioPlayerTest, ACorruptFileFailsItsLoadAndTheMusicGoesOnAsItWas) {
    // The process id keeps test processes running at the same time out of each other's files.
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("kinora-player-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    // Steps the engine while the load is pending, as a game would, and yields so the worker can
    // run. The return value tells a finished load from a missed deadline.
    auto waitForLoad = [&] {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (player_->isLoading() && std::chrono::steady_clock::now() < deadline) {
            engine_.Step();
            std::this_thread::yield();
        }
        return !player_->isLoading();
    };
    player_->SetLoop(true);  // however many frames the worker takes, the music is still on
    player_->Play();
    engine_.RunFrames(3);

    test::WriteNoise(dir / "bad.mp3", 8192, 7);
    // Created before the load starts, so it is listening whenever the failure is logged.
    LogCapture log;
    std::shared_ptr<AudioClipRequest> bad = player_->LoadClip("file://" + (dir / "bad.mp3").string());
    ASSERT_TRUE(waitForLoad());
    EXPECT_FALSE(bad->Succeeded());
    // A failed load must leave the old clip in place and playing.
    EXPECT_EQ(player_->clip(), clip_);
    EXPECT_TRUE(player_->isPlaying());
    EXPECT_TRUE(log.ContainsPrefix(LogLevel::Error, "music not loaded: "));

    // A request that is refused at once is finished when the call returns, and still returned.
    std::shared_ptr<AudioClipRequest> refused = player_->LoadClip("http://example.invalid/song.mp3");
    ASSERT_NE(refused, nullptr);
    EXPECT_TRUE(refused->IsDone());
    EXPECT_FALSE(player_->isLoading());
    EXPECT_EQ(player_->clip(), clip_);

    test::WriteWav(dir / "good.wav", test::Sine(440, 0.5, 24000), 1, 48000);
    // A plain path is accepted as well as a file address.
    std::shared_ptr<AudioClipRequest> good = player_->LoadClip((dir / "good.wav").string());
    ASSERT_TRUE(waitForLoad());
    EXPECT_TRUE(good->Succeeded());
    EXPECT_NE(player_->clip(), clip_);
    EXPECT_TRUE(player_->isPlaying());
    // 0.1 s is six steps at 60 fps. The old music had played on through the earlier loads, so
    // keeping its position could exceed this.
    EXPECT_LT(player_->time(), 0.1) << "the new music starts from its beginning";
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace kn
