// The loading overlay's percentages, the quality choice and the save flow, the slide menu.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/log/Log.h"
#include "engine/prefs/PrefStore.h"
#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiText.h"
#include "system/host/ConstantStrings.h"
#include "system/host/GamePlayerPrefs.h"
#include "system/host/PluginInterface.h"
#include "system/recording/LoaderManager.h"
#include "system/recording/VideoManager.h"
#include "system/views/SlideMenu.h"
#include "system/views/ViewAniamtionUI.h"
#include "system/views/ViewController.h"
#include "system/views/ViewQuality.h"
#include "tests/support/RecordingBridge.h"

namespace kinora {
namespace {

namespace fs = std::filesystem;
// Runs the save flow from the quality choice to the closed loading overlay against a recorded host
// bridge and a fixed clock. Confirming hides the interface from the camera, opens the overlay and,
// after a delay, starts the recorder, which starts the timed percentage. The host's messages then
// carry it through file, merge and completion. The fixture wires loader, recorder, quality screen
// and animated interface into one scene with a preference store of its own. The bridge name here
// must equal the plugin class name in the settings.
const std::string kBridge = "test.views.Bridge";

// Builds the objects by hand and assigns their fields directly, so a test can start at any stage
// of the flow, such as the loader alone or a running recording.
class Saving : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::path(::testing::TempDir()) / "saveXXXXXX").string();
        // mkdtemp writes the final name over the X's in place, which is why the pattern is a
        // mutable string. On failure the assertion leaves SetUp before anything is stored.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir = pattern;
        // The store is global, so each test installs one in its own directory and settings such as
        // the sound state do not leak between tests.
        kn::PrefStore::SetCurrent(std::make_unique<kn::PrefStore>(dir / "prefs.sqlite"));
        GamePlayerPrefs::SetString(ConstantStrings::AUD, "/music/song.mp3");
        ProjectSettingsData settings;
        settings.AppMode = ProjectSettingsData::Mode::release;
        // Routes the plugin's calls to the bridge named in host, where Calls() can read them.
        settings.pluginClassName = kBridge;
        scene.CreateObject("PluginInterface")->AddComponent<PluginInterface>(settings);
        loader = scene.CreateObject("LoaderManager")->AddComponent<LoaderManager>();
        overlay = scene.CreateObject("loaderUI", loader->gameObject());
        // A child of the overlay with a flag of its own, so the percentage part can be hidden
        // separately from the whole overlay.
        percentPart = scene.CreateObject("loaderPercantageUI", overlay);
        loader->loaderUI = overlay;
        loader->loaderPercantageUI = percentPart;
        loader->headerText = overlay->AddComponent<kn::UiText>();
        loader->loadingPercentageText = percentPart->AddComponent<kn::UiText>();
        loader->loadingImage = percentPart->AddComponent<kn::UiImage>();
        // Hangs beside the overlay and not inside it, so hiding one does not hide the other.
        dialog = scene.CreateObject("exitdialoge", loader->gameObject());
        loader->exitdialoge = dialog;
        kn::GameObject* cam = scene.CreateObject("Main Camera");
        cam->AddComponent<kn::Camera>();
        recorder = cam->AddComponent<VideoManager>(settings);
        views = scene.CreateObject("ViewController")->AddComponent<ViewController>();
        kn::GameObject* q = scene.CreateObject("ViewQuality");
        quality = q->AddComponent<ViewQuality>();
        quality->canvas = q->AddComponent<kn::Canvas>();
        quality->canvasGroup = q->AddComponent<kn::CanvasGroup>();
        quality->lowborder = scene.CreateObject("low", q);
        quality->midborder = scene.CreateObject("mid", q);
        quality->highborder = scene.CreateObject("high", q);
        quality->saveButton = scene.CreateObject("save", q);
        kn::GameObject* s = scene.CreateObject("ViewAniamtionUI");
        screen = s->AddComponent<ViewAniamtionUI>();
        screen->canvasUI = s->AddComponent<kn::Canvas>();
        kn::GameObject* e = scene.CreateObject("ViewExit");
        screen->exitCanvasUI = e->AddComponent<kn::Canvas>();
        screen->strechedObjectOne = scene.CreateObject("one", s)->AddComponent<kn::RectTransform>();
        screen->strechedObjecttwo = scene.CreateObject("two", s)->AddComponent<kn::RectTransform>();
        engine.Step();
    }
    void TearDown() override {
        // The store is dropped before its directory is removed, as its database file lives there.
        kn::PrefStore::SetCurrent(nullptr);
        fs::remove_all(dir);
    }
    std::string Text() const { return loader->loadingPercentageText->text; }
    float Fill() const { return loader->loadingImage->fillAmount; }
    // The percentage text after each second of the timed progress (read just after each step).
    std::vector<std::string> Steps(float d, int seconds) {
        std::vector<std::string> seen;
        loader->StartLoadingPercentage(d);
        // The first step shows at once, before time passes. Index 0 is therefore offset 1, and
        // index k is read after k seconds.
        seen.push_back(Text());
        for (int i = 1; i < seconds; ++i) {
            engine.RunFor(1.0);
            seen.push_back(Text());
        }
        return seen;
    }
    std::vector<std::string> Calls(const std::string& method) const {
        std::vector<std::string> out;
        // The bridge records the calls of the whole flow; filtering by method keeps the checks
        // free of unrelated ones.
        for (const auto& c : host.Calls())
            if (c.method == method) out.push_back(c.Printable());
        return out;
    }

    fs::path dir;
    // Declared before the engine, so it is destroyed after it and outlives the scene objects that
    // call it.
    kn::RecordingBridge host{kBridge};
    // Each frame advances exactly 0.05 s, twenty frames a second, which makes the timing checks
    // repeatable.
    kn::Engine engine{std::make_unique<kn::FixedStepClock>(0.05)};
    kn::Scene& scene = engine.CreateScene("Theme1");
    LoaderManager* loader = nullptr;
    kn::GameObject *overlay = nullptr, *percentPart = nullptr, *dialog = nullptr;
    VideoManager* recorder = nullptr;
    ViewController* views = nullptr;
    ViewQuality* quality = nullptr;
    ViewAniamtionUI* screen = nullptr;
};

using Texts = std::vector<std::string>;

TEST_F(Saving, TimedProgressWithSoundOnThenHeldThenMerge) {
    overlay->AddComponent<kn::UiText>();
    // With sound on, the time spans 99 percent and leaves the last one to the merge. Step 5 of 10
    // is 49.5, shown as 50; step 6 is 59.4, shown as 59.
    EXPECT_EQ(Steps(10, 10), (Texts{"10 %", "20 %", "30 %", "40 %", "50 %", "59 %", "69 %", "79 %", "89 %", "99 %"}));
    EXPECT_NEAR(Fill(), 0.99f, 1e-5f);
    EXPECT_TRUE(percentPart->activeSelf());
    EXPECT_EQ(loader->headerText->text, "");
    // Three seconds past the last step: the routine has ended, yet the loader still counts as
    // started.
    engine.RunFor(3.0);
    EXPECT_FALSE(loader->progressRoutine().IsRunning());
    EXPECT_TRUE(loader->isStared) << "held until the video file is complete";

    loader->SetPreviewLoader("100");
    EXPECT_EQ(Text(), "99 %") << "merge progress before StopLoader is ignored";
    loader->StopLoader();
    EXPECT_EQ(Text(), "99 %");
    // Progress is accepted after StopLoader, but 40 does not pull the display below the 99 already
    // reached; only 100 moves it.
    loader->SetPreviewLoader("40");
    EXPECT_EQ(Text(), "99 %");
    loader->SetPreviewLoader("100");
    EXPECT_EQ(Text(), "100 %");
    // The bar is divided by 100.1, so it stops just short of full, at about 0.999, even when the
    // text says 100 %.
    EXPECT_NEAR(Fill(), static_cast<float>(100.0 / 100.1), 1e-6f);
    kn::LogCapture log;
    // The percent sign makes the value unreadable: it is logged as an error and the display stays
    // as it was.
    loader->SetPreviewLoader("12%");
    EXPECT_EQ(Text(), "100 %");
    EXPECT_TRUE(log.ContainsPrefix(kn::LogLevel::Error, "ABC LoaderManager: merge progress '12%'"));

    // The final call fills the bar completely and starts the closing delay. The checks at 1.9 s
    // and 2.1 s bracket its two seconds.
    loader->SetLoaderValue();
    EXPECT_EQ(Text(), "100 %");
    EXPECT_FLOAT_EQ(Fill(), 1.0f);
    engine.RunFor(1.9);
    EXPECT_TRUE(overlay->activeSelf());
    engine.RunFor(0.2);
    EXPECT_FALSE(percentPart->activeSelf());
    EXPECT_FALSE(overlay->activeSelf());
}

TEST_F(Saving, TimedProgressWithSoundOffReaches100AndIgnoresMerges) {
    // True means sound off here. There is no merge to wait for, so the time spans the full 100
    // percent.
    GamePlayerPrefs::SetBool(std::string(ConstantStrings::SND_STATE), true);
    EXPECT_EQ(Steps(10, 10).back(), "100 %");
    loader->StopLoader();
    EXPECT_EQ(Text(), "100 %");
    // Had merge progress counted, this 0 would be the value to disturb the finished 100 %.
    loader->SetPreviewLoader("0");
    EXPECT_EQ(Text(), "100 %");
}

TEST_F(Saving, AFractionalLengthAndALengthOfZero) {
    // Offset 20 gives 99 × 20 / 20.5 = 96.6, shown as 97. Offset 21 would give 101.4, past the
    // end, so the text is left alone.
    const Texts steps = Steps(20.5f, 21);
    EXPECT_EQ(steps[19], "97 %") << "offset 20";
    EXPECT_EQ(steps[20], "97 %") << "offset 21 would be 101: no change";
    loader->StopLoader();
    EXPECT_EQ(Text(), "99 %");

    // A text that no step would produce here, so any write during the zero-length run would be
    // noticed.
    loader->loadingPercentageText->text = "42 %";
    loader->StartLoadingPercentage(0);
    engine.RunFor(2.0);
    EXPECT_EQ(Text(), "42 %") << "no step runs";
}

TEST_F(Saving, ANewTimedProgressCancelsTheRunningOne) {
    loader->StartLoadingPercentage(100);
    engine.RunFor(5.0);
    loader->StartLoadingPercentage(4);
    // 99 / 4 = 24.75, shown as 25, and the next step is 49.5, shown as 50. The old 100-second run
    // would still be in single digits, so a leftover write from it would show.
    EXPECT_EQ(Text(), "25 %");
    engine.RunFor(1.0);
    EXPECT_EQ(Text(), "50 %");
}

struct SqueezeCase {
    int width, height;
    bool squeezed;
};

class Squeeze : public ::testing::TestWithParam<SqueezeCase> {};

TEST_P(Squeeze, ScreensThatAreNotNineBySixteenOnWholeNumbers) {
    // Calls the static function with plain numbers, so no screen or scene is needed.
    EXPECT_EQ(ViewAniamtionUI::Squeezed(GetParam().width, GetParam().height), GetParam().squeezed);
}

// 1080 × 1921 is one row off 9:16 and still counts as fitting, since the comparison is on whole
// numbers. 1080 × 2340 is 9:19.5 and 1440 × 3200 is 9:20, both clearly taller.
INSTANTIATE_TEST_SUITE_P(Screens, Squeeze,
                         ::testing::Values(SqueezeCase{1080, 1920, false}, SqueezeCase{1080, 2340, true},
                                           SqueezeCase{1080, 1921, false}, SqueezeCase{720, 1280, false},
                                           SqueezeCase{1440, 3200, true}));

TEST_F(Saving, QualityOpensOnHighAndChoicesSendTheirTexts) {
    // Opening applies the high preset to the recorder without telling the host; only an explicit
    // choice is sent.
    quality->Show();
    EXPECT_TRUE(quality->highborder->activeSelf());
    EXPECT_FALSE(quality->lowborder->activeSelf());
    EXPECT_EQ(recorder->videoWidth, 1080);
    EXPECT_EQ(recorder->videoHeight, 1920);
    EXPECT_TRUE(Calls("selectedResolution").empty());
    EXPECT_EQ(views->StackNames(), (std::vector<std::string>{"ViewQuality"}));

    quality->SetLow();
    EXPECT_TRUE(quality->lowborder->activeSelf());
    EXPECT_FALSE(quality->highborder->activeSelf());
    EXPECT_EQ(recorder->videoWidth, 360);
    quality->SetMid();
    EXPECT_EQ(recorder->videoHeight, 854);
    quality->SetHigh();
    EXPECT_EQ(recorder->videoWidth, 1080);
    // Compares the whole list, so the order, the count and the exact "width*height" text all
    // matter to the host.
    EXPECT_EQ(Calls("selectedResolution"),
              (Texts{"selectedResolution(activity#0, \"360*640\")", "selectedResolution(activity#0, \"480*854\")",
                     "selectedResolution(activity#0, \"1080*1920\")"}));

    quality->OnNoButton();
    quality->SetLow();
    quality->Show();  // opening again resets to high and sends nothing
    EXPECT_EQ(recorder->videoWidth, 1080);
    // Three choices from before plus the SetLow after closing make four; a fifth would mean that
    // opening had sent one.
    EXPECT_EQ(Calls("selectedResolution").size(), 4u);
}

TEST_F(Saving, ConfirmTakesTheLayersOutOfTheFramesAndRecordsAfterOnePointThreeSeconds) {
    host.Answer("getDuration", "2");
    screen->screenWidth = 1080;
    // A 1080 × 2340 screen is one that gets squeezed, so the 0.8 scale below is expected. The size
    // is set before SaveVideo, which applies it.
    screen->screenHeight = 2340;
    quality->Show();
    quality->SaveVideo();
    EXPECT_TRUE(views->Empty());
    EXPECT_FALSE(quality->IsShown());
    // An overlay canvas is drawn outside the camera, so these layers do not appear in the captured
    // frames.
    EXPECT_EQ(screen->canvasUI->renderMode, kn::CanvasMode::Overlay);
    EXPECT_EQ(screen->exitCanvasUI->renderMode, kn::CanvasMode::Overlay);
    EXPECT_FLOAT_EQ(screen->strechedObjectOne->localScale.y, 0.8f);
    EXPECT_FLOAT_EQ(screen->strechedObjecttwo->localScale.y, 0.8f);
    EXPECT_TRUE(overlay->activeSelf());
    EXPECT_EQ(loader->headerText->text, std::string(ConstantStrings::SAVE_STR));
    EXPECT_EQ(Calls("saveTheme").size(), 1u);
    EXPECT_FALSE(recorder->isRecording);
    // 25 frames of 0.05 s, just short of the delay; the next 0.1 s carries the clock past 1.3 s.
    engine.RunFor(1.25);
    EXPECT_FALSE(recorder->isRecording) << "not before 1.3 s";
    engine.RunFor(0.1);
    EXPECT_TRUE(recorder->isRecording);
    EXPECT_EQ(Text(), "50 %") << "the recorder starts the timed progress with the music's length";

    // The run is bounded, so a capture that never ends fails here instead of hanging. The checks
    // below hold only once it has ended.
    ASSERT_TRUE(engine.RunUntil([&] { return !recorder->isRecording; }, 200));
    EXPECT_EQ(screen->canvasUI->renderMode, kn::CanvasMode::Camera) << "restored when capture ends";
    EXPECT_EQ(screen->exitCanvasUI->renderMode, kn::CanvasMode::Camera);
    EXPECT_FLOAT_EQ(screen->strechedObjectOne->localScale.y, 1.0f);
}

// The host's answers end the save: the file (merge asked for), the merge's progress, and its
// completion, which turns garbage collection back on and closes the overlay after "100 %".
TEST_F(Saving, MergeCompleteTurnsCollectionBackOnAndClosesTheOverlay) {
    host.Answer("getDuration", "1");
    quality->Show();
    quality->SaveVideo();
    // Waits through the start delay first. Without this, the next wait would succeed at once, as
    // recording has not begun yet.
    ASSERT_TRUE(engine.RunUntil([&] { return recorder->isRecording; }, 100));
    ASSERT_TRUE(engine.RunUntil([&] { return !recorder->isRecording; }, 100));
    EXPECT_FALSE(engine.settings().garbageCollectionEnabled) << "off until the merge completes";
    // Addresses the object by name, as the host does, and the step after it gives the message a
    // frame to be handled.
    engine.SendMessage("PluginInterface", "OnVideoComplete", "/rec/video.mp4");
    engine.Step();
    ASSERT_EQ(Calls("mergeAudioVideo").size(), 1u);
    engine.SendMessage("PluginInterface", "OnMergeProgress", "100");
    engine.Step();
    EXPECT_EQ(Text(), "100 %");
    // Five seconds is well beyond the two-second closing delay, so an overlay still open shows
    // that 100 % progress alone does not start it.
    engine.RunFor(5.0);
    EXPECT_TRUE(overlay->activeSelf()) << "the overlay waits for the merge's end";
    EXPECT_FALSE(engine.settings().garbageCollectionEnabled);

    // Only this message turns collection back on and starts the closing delay, so the overlay is
    // still up one frame later and gone after 2.1 s.
    engine.SendMessage("PluginInterface", "OnMergeComplete", "/rec/video-merged.mp4");
    engine.Step();
    EXPECT_TRUE(engine.settings().garbageCollectionEnabled);
    EXPECT_EQ(Text(), "100 %");
    EXPECT_TRUE(overlay->activeSelf());
    engine.RunFor(2.1);
    EXPECT_FALSE(overlay->activeSelf());
    EXPECT_FALSE(percentPart->activeSelf());
}

TEST_F(Saving, CancelDialogStopsFramesAtOnceWithoutStopCapturing) {
    host.Answer("getDuration", "5");
    // Starts the recorder directly, without the quality screen, so nothing has switched the
    // canvases yet.
    recorder->StartRecording();
    engine.RunFor(1.0);
    ASSERT_TRUE(recorder->inProgress());
    // Put in the state that confirming a save would leave, so the return to Camera must come from
    // the cancel.
    screen->canvasUI->renderMode = kn::CanvasMode::Overlay;
    kn::LogCapture log;
    loader->OnYesButton();
    EXPECT_FALSE(dialog->activeSelf());
    EXPECT_FALSE(recorder->isRecording);
    EXPECT_FALSE(recorder->inProgress());
    EXPECT_EQ(screen->canvasUI->renderMode, kn::CanvasMode::Camera);
    // Runs past the five-second music length, so a stop still scheduled from the cancelled
    // recording would have fired by now.
    engine.RunFor(6.0);
    EXPECT_TRUE(Calls("stopCapturing").empty());
    EXPECT_EQ(Calls("onBackSuccess").size(), 1u) << "the theme is left for the host's menu";
}

TEST_F(Saving, SlideMenuStartsOpenAndClosingItHighlightsTheParticleIcon) {
    kn::GameObject* m = scene.CreateObject("SlideMenu");
    auto* menu = m->AddComponent<SlideMenu>();
    menu->openButton = scene.CreateObject("open", m);
    menu->closedButton = scene.CreateObject("closed", m);
    auto* panel = scene.CreateObject("panel", m)->AddComponent<kn::RectTransform>();
    menu->slideAnimator = panel;
    menu->openPosition = {0, 0};
    menu->closedPosition = {0, -600};
    auto* icon = scene.CreateObject("particleIcon")->AddComponent<kn::UiImage>();
    auto* other = scene.CreateObject("frameIcon")->AddComponent<kn::UiImage>();
    screen->particleGUI = icon;
    // Highlights another icon first, so that closing the menu has a previous highlight to clear.
    screen->HighLightGUIButtons(other);
    // The menu was added after SetUp's step, so it needs a frame of its own to take up its open
    // state.
    engine.Step();
    EXPECT_EQ(menu->slideMenuState, SideMenuState::Open);
    EXPECT_TRUE(menu->openButton->activeSelf());
    EXPECT_FALSE(menu->closedButton->activeSelf());
    EXPECT_EQ(menu->lastSlideTrigger(), "Open");

    menu->Toggle();
    EXPECT_EQ(menu->slideMenuState, SideMenuState::Closed);
    EXPECT_EQ(menu->lastFrameTrigger(), "Closed");
    EXPECT_FALSE(menu->openButton->activeSelf());
    EXPECT_EQ(icon->color.g, screen->pinkGUI.g);
    EXPECT_EQ(other->color.g, 1.0f) << "the icon highlighted before is white again";
    // Leaves the slide time to finish; the triggers and buttons change at once, but the panel
    // moves over several frames.
    engine.RunFor(0.5);
    EXPECT_FLOAT_EQ(panel->anchoredPosition.y, -600.0f);

    // Reopens the slide part only. The frame part is not triggered, so its last trigger is still
    // the one from closing.
    menu->ResetSlider();
    EXPECT_EQ(menu->slideMenuState, SideMenuState::Open);
    EXPECT_EQ(menu->lastSlideTrigger(), "Open");
    EXPECT_EQ(menu->lastFrameTrigger(), "Closed") << "the frame keeps its trigger";
}

}  // namespace
}  // namespace kinora
