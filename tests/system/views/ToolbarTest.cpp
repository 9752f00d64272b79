// The editing screen's toolbar handlers, sliders and transition-editing mode.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <functional>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/bridge/Toast.h"
#include "engine/log/Log.h"
#include "engine/media/audio/AudioClipLoader.h"
#include "engine/media/audio/AudioPlayer.h"
#include "engine/prefs/PrefStore.h"
#include "system/audio/SoundManager.h"
#include "system/host/ConstantStrings.h"
#include "system/host/GamePlayerPrefs.h"
#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Slider.h"
#include "system/host/AudioConfigData.h"
#include "system/host/PluginInterface.h"
#include "system/slideshow/OwnedSprite.h"
#include "system/slideshow/ThemeImageChange.h"
#include "system/views/ViewAniamtionUI.h"
#include "tests/support/RecordingBridge.h"

namespace kinora {
namespace {

// Calls the editing screen's toolbar handlers directly and checks what they change: icon colours,
// the layout parts that are active, toasts and the audio settings. Both sliders are joined to the
// screen's handlers by name, so moving one writes to the settings object the tests read. The Music
// fixture adds a temporary folder, a preference store and a background player, and follows a
// chosen file from loading to playing and to its stored path. Its waits are counted in engine
// frames.
class Toolbar : public ::testing::Test {
protected:
    void SetUp() override {
        kn::GameObject* s = scene.CreateObject("ViewAniamtionUI");
        screen = s->AddComponent<ViewAniamtionUI>();
        // The screen works on the fixture's own settings object, so a test can read in audio what
        // a slider has just written.
        screen->audioConfigData = &audio;
        for (kn::Ref<kn::GameObject>* o : {&screen->leftUI, &screen->rightUI, &screen->saveUI, &screen->closeButton,
                                           &screen->closeTransitionButton, &screen->playButton})
            *o = scene.CreateObject("part", s);
        screen->transitionsGUI = scene.CreateObject("transitionsIcon", s)->AddComponent<kn::UiImage>();
        screen->framesGUI = scene.CreateObject("framesIcon", s)->AddComponent<kn::UiImage>();
        speed = scene.CreateObject("speed", s)->AddComponent<kn::Slider>();
        beat = scene.CreateObject("beat", s)->AddComponent<kn::Slider>();
        beat->SetRange(0, 1);
        // The handlers are looked up by these strings, so the spelling has to be the screen's own,
        // SetBeatSenisitivity included.
        speed->AddHandler(screen, "SetParticleSpeed");
        beat->AddHandler(screen, "SetBeatSenisitivity");
        screen->particleSpeedSlider = speed;
        screen->beatSlider = beat;
        slideshow = scene.CreateObject("ThemeImageChange")->AddComponent<ThemeImageChange>();
        engine.Step();
    }
    // Each call replaces the dictionary, so exactly n pictures remain, under keys 0 to n - 1.
    // Pictures(0) leaves a dictionary that is present but empty.
    void Pictures(int n) {
        slideshow->cardImageDictonary.emplace();
        for (int i = 0; i < n; ++i) (*slideshow->cardImageDictonary)[i] = OwnedSprite::FromImage(kn::Image::Blank(4, 4));
    }

    kn::RecordingBridge host{"test.toolbar.Bridge"};
    kn::Engine engine{std::make_unique<kn::FixedStepClock>(1.0 / 60.0)};
    kn::Scene& scene = engine.CreateScene("Theme1");
    AudioConfigData audio;
    ViewAniamtionUI* screen = nullptr;
    kn::Slider *speed = nullptr, *beat = nullptr;
    ThemeImageChange* slideshow = nullptr;
};

TEST_F(Toolbar, TheTransitionButtonNeedsTwoImages) {
    for (int n : {0, 1}) {
        Pictures(n);
        screen->OnTransitionButtonClick();
        EXPECT_FALSE(screen->isTransitionEditView) << n;
    }
    // One toast for each refused press, with 0 and with 1 picture. It is checked before the press
    // that succeeds.
    EXPECT_EQ(host.Toasts(), (std::vector<std::string>{"Select more than one images", "Select more than one images"}));
    EXPECT_EQ(screen->transitionsGUI->color.g, screen->pinkGUI.g) << "highlighted even so";

    Pictures(2);
    screen->OnTransitionButtonClick();
    EXPECT_TRUE(screen->isTransitionEditView);
    EXPECT_TRUE(screen->playButton->activeSelf());
    EXPECT_FALSE(screen->closeButton->activeSelf());
    EXPECT_TRUE(screen->closeTransitionButton->activeSelf());
    EXPECT_FALSE(screen->saveUI->activeSelf());
    EXPECT_FALSE(screen->leftUI->activeSelf());
    EXPECT_FALSE(screen->rightUI->activeSelf());
    EXPECT_FALSE(slideshow->imageRoutine.IsRunning());

    // The full way out of the mode: it clears the flag as well as restoring the layout.
    screen->HideTransitionView();
    EXPECT_FALSE(screen->isTransitionEditView);
    EXPECT_FALSE(screen->playButton->activeSelf());
    EXPECT_TRUE(screen->closeButton->activeSelf());
    EXPECT_FALSE(screen->closeTransitionButton->activeSelf());
    EXPECT_TRUE(screen->saveUI->activeSelf() && screen->leftUI->activeSelf() && screen->rightUI->activeSelf());
}

TEST_F(Toolbar, HighlightingASecondIconReturnsTheFirstToWhite) {
    screen->OnFrameButton();
    EXPECT_EQ(screen->framesGUI->color.g, screen->pinkGUI.g);
    // With no pictures the press is refused, but the highlight still moves, so the icons can be
    // tested without entering the mode.
    Pictures(0);
    screen->OnTransitionButtonClick();
    EXPECT_EQ(screen->framesGUI->color, (kn::Color{1, 1, 1, 1}));
    EXPECT_EQ(screen->transitionsGUI->color.g, screen->pinkGUI.g);
}

TEST_F(Toolbar, SlidersWriteTheSharedAudioSettingsAndTheResetTakesTheThemesValues) {
    audio.particleSpeedMinRange = 1;
    audio.particleSpeedMaxRange = 8;
    speed->SetRange(1, 8);
    speed->SetValue(6);
    // No frame runs between the move and this check: the slider calls its handler at once.
    EXPECT_FLOAT_EQ(audio.particleDefaultSpeed, 6.0f);
    beat->SetValue(0.25f);
    EXPECT_FLOAT_EQ(audio.audioBeatSensitivty, 0.25f);

    // The beat text comes before the speed text. The first parses and moves its slider to 0.75;
    // the second does not, so the speed stays at the 6 set above.
    screen->SetUI(true, "0.75", "not a number");
    EXPECT_FLOAT_EQ(beat->value(), 0.75f);
    EXPECT_FLOAT_EQ(speed->value(), 6.0f) << "a text that is no number leaves its slider";

    PluginInterface* plugin = scene.CreateObject("PluginInterface")->AddComponent<PluginInterface>(ProjectSettingsData{});
    plugin->pluginResponse.beat = "0.75";  // the slider already reads it: no change, no report
    plugin->pluginResponse.speed = "2";
    // Before this call the sliders read 0.75 and 6. The reset puts the defaults 0.5 and 3 in the
    // settings, then moves the sliders to the theme's values. Beat goes from 0.75 to 0.75, so its
    // handler stays silent and 0.5 remains; speed goes from 6 to 2, so its handler writes 2 over
    // the 3.
    screen->ResetAudioData();
    EXPECT_FLOAT_EQ(audio.audioBeatSensitivty, 0.5f);
    EXPECT_FLOAT_EQ(audio.particleDefaultSpeed, 2.0f) << "the slider's change overwrites the default 3";
}

}  // namespace
}  // namespace kinora

namespace kinora {
namespace {

// A short mono 16-bit WAV of silence.
void WriteSilence(const std::string& path, int samples) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    // A failed assertion returns from this helper only; the calling test goes on and fails later,
    // when the song does not load.
    ASSERT_NE(f, nullptr);
    // Values are written in the machine's own byte order, which suits WAV's little-endian fields
    // on a little-endian machine.
    auto u32 = [&](uint32_t v) { std::fwrite(&v, 4, 1, f); };
    auto u16 = [&](uint16_t v) { std::fwrite(&v, 2, 1, f); };
    const uint32_t bytes = static_cast<uint32_t>(samples) * 2u;
    std::fwrite("RIFF", 1, 4, f);
    // The RIFF size leaves out its own first 8 bytes: 4 for WAVE, 24 for the format chunk and 8
    // for the data header make 36, plus the samples. For 8000 samples that is 36 + 16000 = 16036.
    u32(36 + bytes);
    std::fwrite("WAVEfmt ", 1, 8, f);
    // The format block has 16 bytes in a fixed order: PCM, one channel, 8000 samples a second,
    // 16000 bytes a second (8000 x 2), 2 bytes per sample frame, 16 bits per sample.
    u32(16);
    u16(1);
    u16(1);
    u32(8000);
    u32(16000);
    u16(2);
    u16(16);
    std::fwrite("data", 1, 4, f);
    u32(bytes);
    std::vector<int16_t> zeros(static_cast<size_t>(samples), 0);
    std::fwrite(zeros.data(), 2, zeros.size(), f);
    std::fclose(f);
}

class Music : public Toolbar {
protected:
    void SetUp() override {
        // mkdtemp replaces the six X characters in place, so it needs a writable string, and
        // pattern holds the real folder name afterwards.
        std::string pattern = (std::filesystem::path(::testing::TempDir()) / "musicXXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir = pattern;
        // The current store is shared by the whole process. It is set before Toolbar::SetUp so
        // that the scene's components already find the temporary one.
        kn::PrefStore::SetCurrent(std::make_unique<kn::PrefStore>(dir / "prefs.sqlite"));
        kn::AudioClipLoader::SetWaitForLoads(true);
        Toolbar::SetUp();
        kn::GameObject* s = scene.CreateObject("SoundManager");
        sound = s->AddComponent<SoundManager>();
        sound->audioSourceBackground = s->AddComponent<kn::AudioPlayer>();
        engine.Step();
    }
    void TearDown() override {
        kn::AudioClipLoader::SetWaitForLoads(false);
        // The store is let go before its folder is removed, because its database file lies inside.
        kn::PrefStore::SetCurrent(nullptr);
        std::filesystem::remove_all(dir);
    }
    // Decoding runs on the loader's worker, which every load waits for here (as in offline
    // runs): what follows a load takes the same few frames however busy the machine is.
    bool Until(const std::function<bool()>& done) {
        // At most ten frames, a sixth of a second of engine time, so a condition that never comes
        // true fails the test instead of hanging it. The condition is read after a step, so at
        // least one frame runs even if it held before.
        for (int i = 0; i < 10; ++i) {
            engine.Step();
            if (done()) return true;
        }
        return false;
    }
    bool Loaded(const std::string& path) {
        return Until([&] {
            // Playing alone could still be an earlier song; the stored path shows that this one
            // has taken over.
            auto clip = sound->audioSourceBackground->clip();
            return clip && sound->audioSourceBackground->isPlaying() && GamePlayerPrefs::GetString(ConstantStrings::AUD) == path;
        });
    }
    std::filesystem::path dir;
    SoundManager* sound = nullptr;
};

TEST_F(Music, AChosenFilePlaysAnEmptyChoiceReplaysTheStoredOneAndAFailureKeepsTheMusic) {
    const std::string song = (dir / "song.wav").string();
    WriteSilence(song, 8000);
    screen->OnAudioSelectionDone(song);
    ASSERT_TRUE(Loaded(song));

    // Stopped first, so that the playing seen below must come from the empty choice.
    sound->audioSourceBackground->Stop();
    screen->OnAudioSelectionDone(std::string());
    ASSERT_TRUE(Until([&] { return sound->audioSourceBackground->isPlaying(); }));
    EXPECT_EQ(GamePlayerPrefs::GetString(ConstantStrings::AUD), song) << "the stored path is kept";

    kn::LogCapture log;
    const std::string broken = (dir / "broken.mp3").string();
    std::FILE* f = std::fopen(broken.c_str(), "wb");
    std::fputs("not music", f);
    std::fclose(f);
    screen->OnAudioSelectionDone(broken);
    // The failure is awaited before the music is checked; otherwise the check could pass while the
    // load was still pending.
    ASSERT_TRUE(Until([&] { return log.ContainsPrefix(kn::LogLevel::Error, "ABC"); }));
    EXPECT_TRUE(sound->audioSourceBackground->isPlaying()) << "the music goes on as it was";

    screen->OnAudioSelectionDone(std::nullopt);  // only the stop of the video-following loop
    EXPECT_FALSE(screen->musicLoop().IsRunning());
}

TEST_F(Music, TheChosenMusicGoesOnPastItsEndWhileTheSlideshowRuns) {
    const std::string song = (dir / "short.wav").string();
    WriteSilence(song, 4000);  // 0.5 s
    screen->OnAudioSelectionDone(song);
    ASSERT_TRUE(Loaded(song));
    kn::AudioPlayer* music = sound->audioSourceBackground.get();
    EXPECT_TRUE(music->loop());
    // The run is longer than two passes of the 0.5 s clip, so a player that did not loop would
    // have stopped well before the check.
    engine.RunFor(1.2);
    EXPECT_TRUE(music->isPlaying()) << "the music stopped at its end";
    // The position stays within the clip, so it wraps at the end and does not count on.
    EXPECT_LT(music->time(), 0.5);
}

}  // namespace
}  // namespace kinora
