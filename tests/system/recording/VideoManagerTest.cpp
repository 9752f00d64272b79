/*
 * Drives the recorder through whole saves in a small simulated scene and checks what reaches the
 * host and what state is left behind. Each test scripts the host's answer to "getDuration", starts
 * a recording, steps the engine at a fixed 1/60 s, and reads the bridge's call log, the recorder's
 * flags and its `delay`. Capture depends on the camera's after-render hooks, so frames are handed
 * over only while the engine steps. The base fixture covers saves with music alone; a derived one
 * adds a playing video, which brings a second's wait before capture. Several tests abandon a save
 * midway and check that the music, screen, splash and video looping are restored.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/bridge/Bridge.h"
#include "engine/log/Log.h"
#include "engine/media/audio/AudioClip.h"
#include "engine/media/audio/AudioPlayer.h"
#include "engine/media/video/VideoPlayer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/prefs/PrefStore.h"
#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Camera.h"
#include "system/host/ConstantStrings.h"
#include "system/host/GamePlayerPrefs.h"
#include "system/host/PluginInterface.h"
#include "system/audio/SoundManager.h"
#include "system/recording/VideoManager.h"
#include "system/views/FullSplashAnimator.h"
#include "system/views/VideoPlayerAPI.h"
#include "system/views/ViewAniamtionUI.h"
#include "system/views/FullSplashAnimator.h"
#include "system/views/ViewAniamtionUI.h"
#include "engine/ui/Canvas.h"
#include "tests/support/RecordingBridge.h"

namespace kinora {
namespace {

namespace fs = std::filesystem;
const std::string kBridge = "test.recording.Bridge";

// The plugin class name must equal the name the fixture's RecordingBridge is built with, because
// that is how the calls made under these settings land in `host`.
ProjectSettingsData Settings() {
    ProjectSettingsData s;
    s.AppMode = ProjectSettingsData::Mode::release;
    s.pluginClassName = kBridge;
    return s;
}

// A theme scene reduced to what recording needs: the host's controller, and the camera with the
// recorder on it. The camera "renders" each frame by running its after-render hooks.
class Recording : public ::testing::Test {
protected:
    // Order matters: the preference store lives in the temporary directory, so the directory comes
    // first, and a current store must exist before SetString writes to it. The song path stored
    // here is the one "getDuration" is later asked about.
    void SetUp() override {
        // mkdtemp overwrites the six X characters in place, so the pattern has to be a mutable
        // string, and `dir_` is taken from it only after the call.
        std::string pattern = (fs::path(::testing::TempDir()) / "recXXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
        kn::PrefStore::SetCurrent(std::make_unique<kn::PrefStore>(dir_ / "prefs.sqlite"));
        GamePlayerPrefs::SetString(ConstantStrings::AUD, "/music/song.mp3");
        kn::Scene& scene = engine.CreateScene("Theme1");
        scene.CreateObject("PluginInterface")->AddComponent<PluginInterface>(Settings());
        kn::GameObject* cam = scene.CreateObject("Main Camera");
        camera = cam->AddComponent<kn::Camera>();
        // An arbitrary recognisable value: it comes back as the argument in "renderFrame(5)".
        camera->nativeHandle = 5;
        recorder = cam->AddComponent<VideoManager>(Settings());
        // Nothing draws in the test, so this hook stands in for rendering. Without it the
        // after-render hooks would not run and no frame would be captured.
        engine.AddHook(kn::FramePhase::Render, [this] { camera->RunAfterRender(); });
        engine.Step();
    }
    // The store is dropped before its directory is deleted, since its database file lies inside.
    // The engine is a member and outlives this call.
    void TearDown() override {
        kn::PrefStore::SetCurrent(nullptr);
        fs::remove_all(dir_);
    }
    size_t Count(const std::string& method) const {
        size_t n = 0;
        for (const auto& c : host.Calls()) n += c.method == method;
        return n;
    }
    // The limit is 40 s of 1/60 s steps, which leaves room for the longest recording, 30 s plus
    // its short tail. A failed ASSERT here leaves only this helper, so the calling test carries on
    // with its own checks.
    void RunUntilStopped() {
        ASSERT_TRUE(engine.RunUntil([&] { return !recorder->isRecording; }, 60 * 40));
    }

    fs::path dir_;
    // Declared before the engine, so it is destroyed after it, and the bridge still exists while
    // the engine and its scene are torn down.
    kn::RecordingBridge host{kBridge};
    kn::Engine engine{std::make_unique<kn::FixedStepClock>(1.0 / 60.0)};
    kn::Camera* camera = nullptr;
    VideoManager* recorder = nullptr;
};

// The expected count comes from 10 s of music plus a 0.2 s tail at 30 captured frames a second:
// 10.2 * 30 = 306. The engine runs at 60 steps a second, so about every other rendered frame is
// handed over.
TEST_F(Recording, TenSecondsOfMusicAt60FramesGiveAbout306CapturedFrames) {
    host.Answer("getDuration", "10");
    recorder->StartRecording();
    EXPECT_TRUE(recorder->isRecording);
    EXPECT_FALSE(engine.settings().garbageCollectionEnabled);
    RunUntilStopped();
    auto calls = host.Calls();
    EXPECT_EQ(calls.at(0).Printable(), "getDuration(\"/music/song.mp3\")");
    EXPECT_EQ(calls.at(1).Printable(), "initCapturingDemo(activity#0, 720, 1280, 30, 3000)");
    EXPECT_EQ(calls.at(2).Printable(), "startCapturing()");
    EXPECT_EQ(calls.at(3).Printable(), "renderFrame(5)");
    // Being the last call also shows that no frame is handed over after the stop.
    EXPECT_EQ(calls.back().Printable(), "stopCapturing()");
    EXPECT_NEAR(static_cast<double>(Count("renderFrame")), 306.0, 1.0);
    EXPECT_FALSE(recorder->inProgress());
}

// The cap is applied to the parsed length: "30" stays 30, "30.5" becomes 30, and "12.25" passes
// through with its fraction intact.
TEST_F(Recording, LengthIsCappedAtThirtySeconds) {
    struct Case {
        const char* length;
        double delay;
    } cases[] = {{"30", 30.0}, {"30.5", 30.0}, {"12.25", 12.25}};
    for (const Case& c : cases) {
        host.Answer("getDuration", c.length);
        recorder->StartRecording();
        // `delay` is already set when StartRecording returns, so no frame needs to pass before it
        // is read.
        EXPECT_DOUBLE_EQ(recorder->delay, c.delay) << c.length;
        // Each case runs to its own stop, so the next one starts from idle and the frame counts
        // simply add up.
        RunUntilStopped();
    }
    // The log is not cleared between cases, so this is the total of all three, each with the 0.2 s
    // tail: 72.85 s * 30 = 2185.5. The tolerance allows one frame per recording.
    EXPECT_NEAR(static_cast<double>(Count("renderFrame")), (30.2 + 30.2 + 12.45) * 30.0, 3.0);
}

TEST_F(Recording, AbandonStopsWithoutStopCapturingAndARestartCancelsTheOldCapture) {
    host.Answer("getDuration", "10");
    recorder->StartRecording();
    engine.RunFor(1.0);
    recorder->StartRecording();  // the old capture-and-stop routine is cancelled
    // Checked before any engine step: with no video shown, StartRecording hands over
    // "startCapturing" within the call itself.
    EXPECT_EQ(Count("startCapturing"), 2u);
    engine.RunFor(2.0);
    recorder->StopPasue();
    EXPECT_FALSE(recorder->isRecording);
    size_t frames = Count("renderFrame");
    // 12 s is longer than a full 10.2 s recording, so a routine left over from either start would
    // have reached its stop and shown up in the counts.
    engine.RunFor(12.0);
    EXPECT_EQ(Count("renderFrame"), frames);
    EXPECT_EQ(Count("stopCapturing"), 0u);
}

// The first four strings are ones the C library's number parsing accepts, so a successful parse is
// not enough to start a recording. "-5" is finite but is refused as well.
TEST_F(Recording, ALengthThatIsNoFiniteNumberStartsNoRecording) {
    for (const char* length : {"NaN", "nan(1)", "inf", "Infinity", "-5"}) {
        host.Answer("getDuration", length);
        recorder->StartRecording();
        EXPECT_FALSE(recorder->isRecording) << length;
        engine.RunFor(0.5);
        EXPECT_FALSE(recorder->inProgress()) << length;
    }
    EXPECT_EQ(Count("startCapturing"), 0u);
    EXPECT_EQ(Count("renderFrame"), 0u);
}

// A second save while the first captures: the first is cancelled before the length is asked,
// so a failed length must leave nothing of either running.
TEST_F(Recording, ASecondSaveWhoseLengthFailsLeavesTheRecorderIdle) {
    host.Answer("getDuration", "10");
    recorder->StartRecording();
    engine.RunFor(1.0);
    ASSERT_TRUE(recorder->inProgress());
    // From here on the host fails the same method it answered before, so only the second save sees
    // the failure.
    host.Fail("getDuration", "no such file");
    recorder->StartRecording();
    EXPECT_FALSE(recorder->isRecording);
    EXPECT_FALSE(recorder->inProgress());
    const size_t frames = Count("renderFrame");
    engine.RunFor(12.0);
    EXPECT_EQ(Count("renderFrame"), frames) << "no frames after the failed start";
    EXPECT_FALSE(recorder->isRecording);
    // The one start belongs to the first save; the second never got that far.
    EXPECT_EQ(Count("startCapturing"), 1u);
    // The first save had switched collection off. The second start fails, so cancelling the first
    // has to switch it back on.
    EXPECT_TRUE(engine.settings().garbageCollectionEnabled);
}

// A failed length call must leave no trace except the log entry: collection stays enabled and
// nothing starts later. The log capture is created before StartRecording so that it sees the
// error.
TEST_F(Recording, NoLengthFromTheHostStartsNoRecording) {
    host.Fail("getDuration", "no such file");
    kn::LogCapture log;
    recorder->StartRecording();
    EXPECT_FALSE(recorder->isRecording);
    EXPECT_TRUE(engine.settings().garbageCollectionEnabled);
    engine.RunFor(1.0);
    EXPECT_EQ(Count("startCapturing"), 0u);
    EXPECT_TRUE(log.ContainsPrefix(kn::LogLevel::Error, "ABC recording not started"));
}

}  // namespace
}  // namespace kinora

namespace kinora {
namespace {

// Covers two messages the host sends by object name. "OnVideoComplete" stores the path and then
// asks for the merge with the stored song; "OnSaveRemove" ends a running capture without
// "stopCapturing".
TEST_F(Recording, FinishedVideoIsStoredAndMergedAndACancelledSaveStopsTheCapture) {
    host.Answer("getDuration", "10");
    // Stored before the message arrives, because the merge call expected below carries "False".
    GamePlayerPrefs::SetBool(ConstantStrings::SND_STATE, false);
    engine.SendMessage("PluginInterface", "OnVideoComplete", "/rec/video.mp4");
    engine.Step();
    EXPECT_EQ(GamePlayerPrefs::GetString(ConstantStrings::VID), "/rec/video.mp4");
    EXPECT_EQ(host.Calls().back().Printable(),
              R"(mergeAudioVideo(activity#0, "/rec/video.mp4", "/music/song.mp3", "False", ""))");

    recorder->StartRecording();
    engine.RunFor(1.0);
    engine.SendMessage("PluginInterface", "OnSaveRemove", "");
    engine.Step();
    EXPECT_FALSE(recorder->isRecording);
    EXPECT_EQ(Count("stopCapturing"), 0u);
}

// The host removed the save: the editing screen's layers come back into the camera image and
// the full-screen splash goes, with no "stopCapturing".
TEST_F(Recording, ARemovedSaveRestoresTheScreenAndHidesTheSplash) {
    kn::Scene& scene = *engine.activeScene();
    kn::GameObject* s = scene.CreateObject("ViewAniamtionUI");
    auto* screen = s->AddComponent<ViewAniamtionUI>();
    auto* layer = s->AddComponent<kn::Canvas>();
    screen->canvasUI = layer;
    kn::GameObject* o = scene.CreateObject("FullSplashAnimator");
    auto* splash = o->AddComponent<FullSplashAnimator>();
    splash->fullSplash = scene.CreateObject("splash", o);
    host.Answer("getDuration", "10");
    recorder->StartRecording();
    layer->renderMode = kn::CanvasMode::Overlay;  // as the save left it
    splash->ShowFullSplash();
    engine.RunFor(1.0);
    // Calls the recorder directly, so the restoring is shown to belong to StopPasue and not only
    // to the host message that leads to an abandon.
    recorder->StopPasue();
    EXPECT_EQ(layer->renderMode, kn::CanvasMode::Camera);
    EXPECT_FALSE(splash->fullSplash->activeSelf());
    EXPECT_EQ(Count("stopCapturing"), 0u);
}

}  // namespace
}  // namespace kinora

namespace kinora {
namespace {

// The reduced scene with a background video shown: the video player's object active, a 2 s
// clip made by the ffmpeg tool, the music and the video with their lengths from the host.
class RecordingAVideo : public Recording {
protected:
    // The base SetUp must run first, since the clip is written into its directory. The ffmpeg tool
    // has to be installed, or the ASSERT on its exit status fails the test here.
    void SetUp() override {
        Recording::SetUp();
        // This setting is static and shared by all players in the process, which is why TearDown
        // turns it off again.
        kn::VideoPlayer::SetWaitForFrames(true);
        clip = (dir_ / "clip.mp4").string();
        const std::string cmd = "ffmpeg -v error -y -f lavfi -i testsrc2=s=64x112:r=30:d=2 -c:v libx264 "
                                "-pix_fmt yuv420p '" + clip + "'";
        ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
        kn::Scene& scene = *engine.activeScene();
        music = scene.CreateObject("SoundManager")->AddComponent<SoundManager>();
        music->audioSourceBackground = music->gameObject()->AddComponent<kn::AudioPlayer>();
        music->audioSourceBackground->SetClip(
            kn::AudioClip::FromMono("music", std::vector<float>(static_cast<size_t>(kn::kAudioOutputRate) * 10, 0.1f)));
        // The music plays before any save, so a test can tell that the wait silences it and that
        // capture starts it again.
        music->audioSourceBackground->Play();
        kn::GameObject* display = scene.CreateObject("VideoPlayer");
        kn::GameObject* controller = scene.CreateObject("VideoPlayerAPI");
        player = controller->AddComponent<kn::VideoPlayer>();
        api = controller->AddComponent<VideoPlayerAPI>();
        api->videoPlayer = player;
        api->rawImage = scene.CreateObject("VideoDisplay", display)->AddComponent<kn::RawImage>();
        api->videoPlayerObject = display;
        // The length depends on the path asked about. `videoSeconds` is read when the call comes,
        // so a test can change it after SetUp; any other path, such as the song's, gives 10.
        host.Handle("getDuration", [this](const std::vector<kn::BridgeArg>& args) -> std::optional<std::string> {
            const std::string path = std::get<std::string>(args.at(0));
            if (path == clip) return videoSeconds;
            return std::string("10");
        });
        VideoData data;
        data.videoPath = clip;
        data.audioPath = "";
        api->VideoInit(data);
        ASSERT_TRUE(engine.RunUntil([&] { return player->isPlaying(); }, 120));
        // Half a second of playback moves the video past its first frame, so a later frame of 0
        // proves a rewind.
        engine.RunFor(0.5);
    }
    void TearDown() override {
        // Done while the clip file still exists; the base TearDown deletes the directory.
        engine.CreateScene("empty");
        kn::VideoPlayer::SetWaitForFrames(false);
        Recording::TearDown();
    }
    // Index of the call, or -1.
    long IndexOf(const std::string& method) const {
        const auto calls = host.Calls();
        for (size_t i = 0; i < calls.size(); ++i)
            if (calls[i].method == method) return static_cast<long>(i);
        return -1;
    }

    std::string clip;
    std::string videoSeconds = "2";
    SoundManager* music = nullptr;
    kn::VideoPlayer* player = nullptr;
    VideoPlayerAPI* api = nullptr;
};

// With a video, `isRecording` is true from the call on, while `inProgress` turns true only when
// capture begins about a second later. Code that reads the two flags must allow for that gap.
TEST_F(RecordingAVideo, StartsASecondLaterWithTheVideoRewoundAndLastsItsLengthPlusAThirdOfASecond) {
    ASSERT_TRUE(api->IsShown());
    GamePlayerPrefs::SetString(ConstantStrings::VID_LOCAL, clip);
    recorder->StartRecording();
    EXPECT_TRUE(recorder->isRecording);
    EXPECT_DOUBLE_EQ(recorder->delay, 2.0) << "the video's length, not the music's";
    EXPECT_FALSE(player->isLooping) << "one pass during the recording";
    EXPECT_FALSE(recorder->inProgress());
    // The second's wait: preparing, nothing handed over yet.
    engine.RunFor(0.9);
    EXPECT_EQ(IndexOf("startCapturing"), -1);
    EXPECT_FALSE(music->audioSourceBackground->isPlaying());
    // At most 30 more steps, so capture has to begin between 0.9 s and 1.4 s after the call.
    ASSERT_TRUE(engine.RunUntil([&] { return recorder->inProgress(); }, 30));
    EXPECT_EQ(player->frame(), 0) << "rewound in the frame capture starts";
    EXPECT_TRUE(player->isPlaying());
    EXPECT_TRUE(music->audioSourceBackground->isPlaying());
    EXPECT_NEAR(music->audioSourceBackground->time(), 0.0, 0.02) << "the music from its start";
    RunUntilStopped();
    // A missing call gives -1, so this also fails if "stopCapturing" never came.
    EXPECT_GT(IndexOf("stopCapturing"), IndexOf("startCapturing"));
    // A 2 s clip with a 0.3 s tail gives 2.3 * 30 = 69 frames; the tail is longer than the 0.2 s
    // used for music alone.
    EXPECT_NEAR(static_cast<double>(Count("renderFrame")), 2.3 * 30.0, 1.0);
    EXPECT_TRUE(player->isLooping) << "looping again after the recording";
}

TEST_F(RecordingAVideo, LongVideosAreCutAtThirtySeconds) {
    GamePlayerPrefs::SetString(ConstantStrings::VID_LOCAL, clip);
    // The handler reads this at call time, so the recorder is told 42.5 and cuts it to 30.
    videoSeconds = "42.5";
    recorder->StartRecording();
    EXPECT_DOUBLE_EQ(recorder->delay, 30.0);
    recorder->StopPasue();
}

// The abandon paths reach a save still in its second's wait: nothing is captured later, and
// the video loops again.
TEST_F(RecordingAVideo, AnAbandonDuringTheFirstSecondStopsTheVideoStart) {
    GamePlayerPrefs::SetString(ConstantStrings::VID_LOCAL, clip);
    for (const char* how : {"StopPasue", "CancelCapture", "StartRecording"}) {
        SCOPED_TRACE(how);
        // Calls pile up over the three rounds, so each round compares with its own starting count.
        const size_t started = Count("startCapturing");
        recorder->StartRecording();
        engine.RunFor(0.5);
        ASSERT_FALSE(player->isLooping);
        if (std::string(how) == "StopPasue") recorder->StopPasue();
        if (std::string(how) == "CancelCapture") recorder->CancelCapture();
        if (std::string(how) == "StartRecording") {
            // A second save starts its own second: one capture only, a second after it.
            recorder->StartRecording();
            // This is 0.9 s after the second start but 1.4 s after the first. Had the first wait
            // survived, its capture would have begun 0.5 s into this run.
            engine.RunFor(0.9);
            EXPECT_EQ(Count("startCapturing"), started);
            RunUntilStopped();
            EXPECT_EQ(Count("startCapturing"), started + 1);
            EXPECT_TRUE(player->isLooping);
            continue;
        }
        EXPECT_FALSE(recorder->isRecording);
        EXPECT_TRUE(player->isLooping);
        // Runs well past the end of the abandoned wait, where a late start would show.
        engine.RunFor(2.0);
        EXPECT_EQ(Count("startCapturing"), started);
        EXPECT_FALSE(recorder->inProgress());
    }
    EXPECT_EQ(Count("stopCapturing"), 1u) << "only the save that was not abandoned";
}

}  // namespace
}  // namespace kinora

namespace kinora {
namespace {

// Abandoning a save puts the editing screen back as it was before it: the music from its
// start, the screen restored after the saving layout, the full-screen splash hidden, and no
// "stopCapturing".
TEST_F(Recording, AnAbandonRestoresTheMusicTheScreenAndTheSplash) {
    kn::Scene& scene = *engine.activeScene();
    auto* sound = scene.CreateObject("SoundManager")->AddComponent<SoundManager>();
    kn::AudioPlayer* music = sound->gameObject()->AddComponent<kn::AudioPlayer>();
    sound->audioSourceBackground = music;
    // 20 s of sound outlasts the 10 s recording, so the music cannot end by itself during the
    // test.
    music->SetClip(kn::AudioClip::FromMono("music", std::vector<float>(static_cast<size_t>(kn::kAudioOutputRate) * 20, 0.1f)));
    kn::GameObject* s = scene.CreateObject("ViewAniamtionUI");
    ViewAniamtionUI* screen = s->AddComponent<ViewAniamtionUI>();
    screen->canvasUI = s->AddComponent<kn::Canvas>();
    screen->exitCanvasUI = scene.CreateObject("ViewExit")->AddComponent<kn::Canvas>();
    screen->strechedObjectOne = scene.CreateObject("one", s)->AddComponent<kn::RectTransform>();
    screen->strechedObjecttwo = scene.CreateObject("two", s)->AddComponent<kn::RectTransform>();
    kn::GameObject* splashObject = scene.CreateObject("FullSplash");
    FullSplashAnimator* splash = splashObject->AddComponent<FullSplashAnimator>();
    splash->fullSplash = scene.CreateObject("splash", splashObject);
    engine.Step();

    host.Answer("getDuration", "10");
    recorder->StartRecording();
    engine.RunFor(2.0);
    ASSERT_TRUE(music->isPlaying());
    // The position must be clearly past the start, or the later check for under 0.2 s would prove
    // nothing.
    ASSERT_GT(music->time(), 1.5);
    screen->strechedObjectOne->localScale.y = 0.5f;  // as the saving layout leaves them
    screen->strechedObjecttwo->localScale.y = 0.5f;
    splash->fullSplash->SetActive(true);
    engine.SendMessage("PluginInterface", "OnSaveRemove", "");
    engine.Step();
    EXPECT_FALSE(recorder->isRecording);
    EXPECT_TRUE(music->isPlaying());
    EXPECT_LT(music->time(), 0.2) << "from its start";
    EXPECT_FLOAT_EQ(screen->strechedObjectOne->localScale.y, 1.0f);
    EXPECT_FLOAT_EQ(screen->strechedObjecttwo->localScale.y, 1.0f);
    EXPECT_FALSE(splash->fullSplash->activeSelf());
    EXPECT_EQ(Count("stopCapturing"), 0u);
}

}  // namespace
}  // namespace kinora
