/*
 * Runs the real theme scene with packages from the data folder and follows a theme from the host's
 * message to the finished screen. Typically a test opens a scene, sends a JSON description built
 * by Theme, and steps the fixed clock until PluginInterface reports that loading has ended. The
 * outcome is then read from the loaders' isLoaded flags, the stored preferences, the log and the
 * calls kept by the recording bridge. Loaders and screens are reached through static instance
 * pointers, which are of use only after their scene has been loaded.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>

#include "engine/bridge/Bridge.h"
#include "engine/log/Log.h"
#include "engine/packages/Package.h"
#include "engine/prefs/PrefStore.h"
#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/UiText.h"
#include "system/audio/MuteUnmuteButton.h"
#include "system/effects/EqualizerManager.h"
#include "system/effects/ParticleSFXUI.h"
#include "system/host/SplashManager.h"
#include "system/packages/EqualizerLoader.h"
#include "system/packages/ParticleLoader.h"
#include "system/views/ViewAniamtionUI.h"
#include "system/views/ViewEditText.h"
#include "system/host/ConstantStrings.h"
#include "system/host/GamePlayerPrefs.h"
#include "system/host/PluginInterface.h"
#include "system/packages/BaseAssetBundleLoader.h"
#include "system/packages/FrameLoader.h"
#include "system/packages/OverlayAssetLoader.h"
#include "system/packages/OverlayLoader.h"
#include "system/packages/ParticleAssetLoader.h"
#include "system/recording/VideoManager.h"
#include "system/scenes/Scenes.h"
#include "system/slideshow/ThemeImageChange.h"
#include "system/views/VideoPlayerAPI.h"
#include "tests/support/RecordingBridge.h"

namespace fs = std::filesystem;

namespace kinora {
namespace {

const std::string kBridge = "test.kinora.LoadingBridge";

std::string Package(const char* name) { return (BaseAssetBundleLoader::DataFolder() + "/") + name; }

// A description naming packages to reload (each kind given or not).
std::string Theme(const std::string& id, bool particles, bool frames, bool overlays, const std::string& overlayPath = "") {
    // Writes one path entry with a leading comma, so it can be appended only after an earlier
    // field; the id at the start serves as that. With frames set it adds
    // ,"framePath":{"path":"...","isReload":true}.
    auto path = [](const char* key, bool reload, const std::string& p) {
        return std::string(",\"") + key + "\":{\"path\":\"" + p + "\",\"isReload\":" + (reload ? "true" : "false") + "}";
    };
    std::string json = "{\"id\":\"" + id + "\",\"videoTheme\":false,\"audiopath\":\"\",\"imageList\":[]";
    json += path("particlePath", particles, Package("particles.zip"));
    json += path("equalizerPath", false, Package("equalizers.zip"));
    json += path("framePath", frames, Package("frames.zip"));
    json += path("overlayPath", overlays, overlayPath.empty() ? Package("overlays.zip") : overlayPath);
    return json + "}";
}

// The real theme scene in a release build, on the fixed clock, with a recording host.
class ThemeLoading : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::path(::testing::TempDir()) / "loadingXXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
        kn::PrefStore::SetCurrent(std::make_unique<kn::PrefStore>(dir_ / "prefs.sqlite"));
        // As offline runs do: the frame bounds below count frames of the sequence, not the
        // time a busy machine takes to open the packages.
        kn::Package::SetWaitForOpens(true);
        host_ = std::make_unique<kn::RecordingBridge>(kBridge);
        ProjectSettingsData settings;
        settings.AppMode = ProjectSettingsData::Mode::release;
        settings.pluginClassName = kBridge;
        RegisterScenes(engine_, settings);
    }
    void TearDown() override {
        // The empty scene is made first, while the bridge and the preference store are still
        // there; they go next, and the folder holding the store's file goes last.
        engine_.CreateScene("empty");
        host_.reset();
        // The wait setting belongs to the Package class and not to this fixture, so it has to be
        // put back for tests that run later in the same process.
        kn::Package::SetWaitForOpens(false);
        kn::PrefStore::SetCurrent(nullptr);
        fs::remove_all(dir_);
    }
    PluginInterface* Open() {
        // EXPECT is used because ASSERT returns without a value and so does not compile in a
        // function that returns a pointer. A null instance is left for the caller to check.
        EXPECT_NE(engine_.LoadScene(kThemeSceneName), nullptr);
        engine_.Step();
        return PluginInterface::instance.get();
    }
    void Send(const std::string& method, const std::string& argument) {
        // No step is taken here, so a test can send several messages into the same frame and
        // choose when they are delivered.
        engine_.SendMessage("PluginInterface", method, argument);
    }
    bool Loaded(PluginInterface* p, int frames = 900) {
        // 900 frames of 0.1 s allow 90 seconds of simulated time. The result is false if loading
        // is still going on when they are used up.
        return engine_.RunUntil([&] { return !p->IsLoading(); }, frames);
    }

    kn::Engine engine_{std::make_unique<kn::FixedStepClock>(0.1)};
    std::unique_ptr<kn::RecordingBridge> host_;
    fs::path dir_;
};

TEST_F(ThemeLoading, NoDescriptionAtAllLeavesTheScreenUsable) {
    kn::LogCapture log;
    PluginInterface* p = Open();
    ASSERT_NE(p, nullptr);
    EXPECT_FALSE(p->IsLoading());
    EXPECT_TRUE(log.Contains(kn::LogLevel::Error, "ABC Theme init "));
    EXPECT_TRUE(log.Contains(kn::LogLevel::Error, "ABC loading theme"));
    EXPECT_TRUE(log.Contains(kn::LogLevel::Error, "ABC no theme description stored"));
    EXPECT_FALSE(GamePlayerPrefs::GetBool("assetClick"));

    // A stored text that is no description: logged, and with none held before the load ends
    // with the overlay down and the flag cleared.
    GamePlayerPrefs::SetString(ConstantStrings::RES, "not json");
    // ThemeUIInit is called directly, without a message from the host, to run the load again on
    // the bad text.
    p->ThemeUIInit();
    EXPECT_FALSE(p->IsLoading());
    EXPECT_TRUE(log.ContainsPrefix(kn::LogLevel::Error, "ABCPluginResponse"));
    EXPECT_FALSE(GamePlayerPrefs::GetBool("assetClick"));
    EXPECT_EQ(engine_.settings().targetFrameRate, 60);
}

TEST_F(ThemeLoading, ADescriptionThatReloadsNothingCompletesAFrameLater) {
    GamePlayerPrefs::SetString("screenFlag", "fromHost");
    PluginInterface* p = Open();
    EXPECT_EQ(p->BackKeyFlag(), "fromHost");
    Send("OnAssetDownload", Theme("t-none", false, false, false));
    engine_.Step();  // delivered: preparation, four stages passed, one frame's wait
    EXPECT_TRUE(p->IsLoading());
    EXPECT_TRUE(GamePlayerPrefs::GetBool("assetClick"));
    engine_.Step();
    EXPECT_FALSE(p->IsLoading());
    EXPECT_EQ(p->themeID, "t-none");
    EXPECT_FALSE(GamePlayerPrefs::GetBool("assetClick"));
    EXPECT_FALSE(GamePlayerPrefs::GetBool(ConstantStrings::LOCAL));
    EXPECT_FALSE(ParticleAssetLoader::instance->isLoaded) << "no package was touched";
}

TEST_F(ThemeLoading, OnlyTheOverlayReloadsAndAnOverlayPackageThatCannotOpenIsSkipped) {
    PluginInterface* p = Open();
    Send("OnAssetDownload", Theme("t-overlay", false, false, true));
    ASSERT_TRUE(Loaded(p));
    EXPECT_EQ(p->themeID, "t-overlay");
    EXPECT_TRUE(OverlayLoader::instance->isLoaded);
    EXPECT_FALSE(FrameLoader::instance->isLoaded);
    EXPECT_FALSE(ParticleAssetLoader::instance->isLoaded);

    // A text file under a package's name: the path exists, so the failure comes from the content
    // and not from a missing file.
    std::ofstream(dir_ / "broken.zip") << "not a package";
    Send("OnAssetDownload", Theme("t-broken", false, false, true, (dir_ / "broken.zip").string()));
    ASSERT_TRUE(Loaded(p));
    // Loading ends and the new id is taken although the package was refused. The overlay objects
    // of the theme before it are gone too, so isLoaded has gone from true back to false.
    EXPECT_EQ(p->themeID, "t-broken");
    EXPECT_TRUE(OverlayAssetLoader::instance->isCorrupted);
    EXPECT_FALSE(OverlayLoader::instance->isLoaded) << "the broken kind keeps no objects";
    EXPECT_FALSE(GamePlayerPrefs::GetBool("assetClick"));
}

TEST_F(ThemeLoading, ASecondThemeWhileTheFirstWaitsForAPackageReplacesIt) {
    PluginInterface* p = Open();
    Send("OnAssetDownload", Theme("first", true, true, true));
    // One step gets the first theme going, and the ASSERT makes sure it is still waiting; had it
    // finished already, the replacement would prove nothing.
    engine_.Step();
    ASSERT_TRUE(p->IsLoading());
    Send("OnLocalCreate", Theme("second", false, true, false));
    ASSERT_TRUE(Loaded(p));
    EXPECT_EQ(p->themeID, "second");
    EXPECT_TRUE(GamePlayerPrefs::GetBool(ConstantStrings::LOCAL));
    EXPECT_TRUE(FrameLoader::instance->isLoaded);
    EXPECT_EQ(GamePlayerPrefs::GetString(ConstantStrings::RES).value_or("").find("\"second\"") != std::string::npos, true);
    // The first routine stopped where it waited: it created no particle objects and never
    // reached its overlay stage.
    EXPECT_FALSE(ParticleLoader::instance->isLoaded);
    EXPECT_FALSE(OverlayLoader::instance->isLoaded);
}

TEST_F(ThemeLoading, AVideoThemeShowsTheVideoWithItsMusic) {
    PluginInterface* p = Open();
    std::string json = Theme("t-video", false, false, false);
    // The counts are the lengths of the text replaced: "videoTheme":false has 18 characters and
    // "audiopath":"" has 14, quotes included. A change to the spacing in Theme would break both
    // searches.
    json.replace(json.find("\"videoTheme\":false"), 18, "\"videoTheme\":true,\"videopath\":\"/v/clip.mp4\"");
    json.replace(json.find("\"audiopath\":\"\""), 14, "\"audiopath\":\"/m/song.mp3\"");
    Send("OnAssetDownload", json);
    ASSERT_TRUE(Loaded(p));
    VideoPlayerAPI* video = VideoPlayerAPI::instance.get();
    ASSERT_TRUE(video->videoData.has_value());
    EXPECT_EQ(video->videoData->videoPath.value_or(""), "/v/clip.mp4");
    EXPECT_EQ(video->videoData->audioPath.value_or(""), "/m/song.mp3");
    EXPECT_FALSE(video->videoData->isOrientationEnable);
    EXPECT_TRUE(video->IsShown());
    EXPECT_FALSE(ThemeImageChange::instance->imageListsData.value().has_value());
}

TEST_F(ThemeLoading, BackToTheMenuTwiceWithinHalfASecondReportsOnce) {
    PluginInterface* p = Open();
    Send("OnScreenFlag", "last");
    engine_.Step();
    p->BackToMainView();
    // One step is 0.1 s, so the second request falls inside the half second and is dropped; a full
    // second then passes before the reports are counted.
    engine_.Step();
    p->BackToMainView();
    engine_.RunFor(1.0);
    ASSERT_EQ(host_->CallsTo("onBackSuccess").size(), 1u);
    EXPECT_EQ(host_->CallsTo("onBackSuccess").at(0).Printable().find("\"last\"") != std::string::npos, true);
    // The exit view's home control reaches it by its handler name.
    ASSERT_NE(p->FindControlHandler("BackToMainView"), nullptr);
    (*p->FindControlHandler("BackToMainView"))();
    engine_.RunFor(1.0);
    EXPECT_EQ(host_->CallsTo("onBackSuccess").size(), 2u) << "a later return may report again";
}

TEST_F(ThemeLoading, TheVolumeFlagInAnyCaseOutsideARecordingOnly) {
    Open();
    ASSERT_NE(MuteUnmuteButton::instance.get(), nullptr);
    Send("OnUserVolume", "TRUE");
    engine_.Step();
    EXPECT_TRUE(GamePlayerPrefs::GetBool(ConstantStrings::SND_STATE));
    // Set by hand in place of a real recording. The sound state is still true from the first
    // message, so it would turn false if the second one were obeyed.
    VideoManager::instance->isRecording = true;
    Send("OnUserVolume", "false");
    engine_.Step();
    EXPECT_TRUE(GamePlayerPrefs::GetBool(ConstantStrings::SND_STATE)) << "ignored during a recording";
    VideoManager::instance->isRecording = false;
}

// With `key` set on the description (e.g. "frame":"floralcorners", or an equalizer record).
std::string With(std::string json, const std::string& field) {
    // Inserts just before the closing brace. The text must be an object that already has a field,
    // since a comma is put in front: {"id":"a"} with "frame":"x" becomes {"id":"a","frame":"x"}.
    json.insert(json.size() - 1, "," + field);
    return json;
}

std::string EqualizerReloads(std::string json) {
    // This has to match, character for character, what Theme writes for the equalizer. If it is
    // not found, find returns npos and replace throws std::out_of_range, so a mismatch cannot go
    // unnoticed.
    const std::string off = "\"equalizerPath\":{\"path\":\"" + Package("equalizers.zip") + "\",\"isReload\":false}";
    json.replace(json.find(off), off.size(), "\"equalizerPath\":{\"path\":\"" + Package("equalizers.zip") + "\",\"isReload\":true}");
    return json;
}

// The failure rule: a message whose argument cannot be read fails at the step that reads it;
// the steps before stay done, the ones after do not run, the engine logs it and the host's
// next message is taken as usual.
TEST_F(ThemeLoading, AMessageWhoseArgumentCannotBeReadKeepsTheStepsBeforeIt) {
    PluginInterface* p = Open();
    ViewAniamtionUI* screen = ViewAniamtionUI::instance.get();
    VideoPlayerAPI* video = VideoPlayerAPI::instance.get();
    ASSERT_NE(screen, nullptr);
    // The toolbar's button, made here when the scene has none placed yet.
    if (!screen->transitionButton) screen->transitionButton = engine_.activeScene()->CreateObject("transitionButton");
    // Turned on first, so that finding it hidden after the failed message shows that the hiding
    // step did run.
    screen->EnableTransitionButton();
    const TextData before = screen->textData;
    kn::LogCapture log;

    // Picked video: every step before reading the record is done, the video is not shown.
    Send("OnVideoSelected", "{not json");
    engine_.Step();
    EXPECT_TRUE(log.ContainsPrefix(kn::LogLevel::Error, "message OnVideoSelected for 'PluginInterface' failed"));
    EXPECT_TRUE(p->isVideoSelected);
    EXPECT_FALSE(screen->transitionButton->activeSelf());
    EXPECT_FALSE(video->IsShown());
    EXPECT_FALSE(video->videoData.has_value());

    // Picked images: the video choice is cleared before the text set is read; nothing after.
    Send("OnImageSelectionDone", "[1,2]");
    engine_.Step();
    EXPECT_TRUE(log.ContainsPrefix(kn::LogLevel::Error, "message OnImageSelectionDone for 'PluginInterface' failed"));
    EXPECT_FALSE(p->isVideoSelected);
    EXPECT_EQ(screen->textData, before);
    EXPECT_FALSE(screen->transitionButton->activeSelf()) << "the buttons come after the read";

    // Texts: read first, so nothing changes.
    Send("OnTextChangeData", R"({"imageList":5})");
    engine_.Step();
    EXPECT_TRUE(log.ContainsPrefix(kn::LogLevel::Error, "message OnTextChangeData for 'PluginInterface' failed"));
    EXPECT_EQ(screen->textData, before);

    // A volume flag that is no flag: the sound state stays.
    const bool soundOff = GamePlayerPrefs::GetBool(ConstantStrings::SND_STATE);
    Send("OnUserVolume", "loud");
    engine_.Step();
    EXPECT_TRUE(log.ContainsPrefix(kn::LogLevel::Error, "message OnUserVolume for 'PluginInterface' failed"));
    EXPECT_EQ(GamePlayerPrefs::GetBool(ConstantStrings::SND_STATE), soundOff);

    // The host goes on.
    Send("OnScreenFlag", "after");
    Send("OnAssetDownload", Theme("t-after", false, false, false));
    ASSERT_TRUE(Loaded(p));
    EXPECT_EQ(p->BackKeyFlag(), "after");
    EXPECT_EQ(p->themeID, "t-after");
}

// The last flag the host sent, by either message, goes back with "onBackSuccess".
TEST_F(ThemeLoading, TheFlagReturnedIsTheLastOneReceived) {
    PluginInterface* p = Open();
    struct Case {
        const char* message;
        const char* flag;
    };
    for (const Case c : {Case{"OnScreenFlag", "home"}, Case{"OnBackTheme", "themes"}, Case{"OnScreenFlag", "search"}}) {
        SCOPED_TRACE(c.message);
        // An earlier flag goes into the same frame ahead of the one under test, so the handler has
        // to replace a value and not merely set the first.
        Send("OnScreenFlag", "earlier");
        Send(c.message, c.flag);
        engine_.Step();
        EXPECT_EQ(p->BackKeyFlag(), c.flag);
        const size_t reports = host_->CallsTo("onBackSuccess").size();
        p->BackToMainView();
        // A full second lets the report go out and also clears the half-second hold before the
        // next round asks again.
        engine_.RunFor(1.0);
        ASSERT_EQ(host_->CallsTo("onBackSuccess").size(), reports + 1);
        EXPECT_NE(host_->CallsTo("onBackSuccess").back().Printable().find(std::string("\"") + c.flag + "\""),
                  std::string::npos)
            << host_->CallsTo("onBackSuccess").back().Printable();
    }
}

// The host's text screen: the text set is taken, and while the equalizer's text shows, its
// first line becomes the host's equalizer text and the change is announced.
TEST_F(ThemeLoading, TheHostsTextsReachTheEqualizersLineWhileItShows) {
    PluginInterface* p = Open();
    // The equalizer package is reloaded so that the effect named levelring exists as an object;
    // its text lines are what the host's text is written to.
    Send("OnAssetDownload",
         With(EqualizerReloads(Theme("t-text", false, false, false)), R"("equalizer":{"key":"levelring","tag":"neon"})"));
    ASSERT_TRUE(Loaded(p));
    ViewAniamtionUI* screen = ViewAniamtionUI::instance.get();
    kn::GameObject* effect = EqualizerManager::instance->SelectedEffect();
    ASSERT_NE(effect, nullptr);
    ASSERT_EQ(effect->name(), "levelring");
    ParticleSFXUI* lines = effect->GetComponent<ParticleSFXUI>();
    ASSERT_TRUE(lines != nullptr && !lines->themeTextList.empty());
    screen->EnableDisableTextButton(effect);
    ASSERT_TRUE(screen->isEqualizerTextEnable);
    int announced = 0;
    // The event is static and outlives the test, while the callback refers to the local counter,
    // so the token is kept for unsubscribing at the end.
    const auto token = ViewEditText::OnThemeTextChanged.Subscribe([&] { ++announced; });
    Send("OnTextChangeData", R"({"equalizerText":"Happy birthday","imageList":[{"url":"/p/a.png","text":"one"}]})");
    engine_.Step();
    EXPECT_EQ(lines->themeTextList.front()->text, "Happy birthday");
    EXPECT_EQ(announced, 1);
    EXPECT_EQ(screen->textData.equalizerText.value_or(""), "Happy birthday");
    ASSERT_TRUE(ThemeImageChange::instance->imageListsData.value().has_value());
    EXPECT_EQ(ThemeImageChange::instance->imageListsData.value()->size(), 1u);

    // Without the equalizer's text shown, the line keeps its text.
    screen->isEqualizerTextEnable = false;
    Send("OnTextChangeData", R"({"equalizerText":"Other","imageList":[]})");
    engine_.Step();
    EXPECT_EQ(lines->themeTextList.front()->text, "Happy birthday");
    EXPECT_EQ(announced, 1);
    ViewEditText::OnThemeTextChanged.Unsubscribe(token);
}

// The start scene hands over to the real theme scene: the catalogue sent before the theme is in
// force when the theme loads, and a theme made on the device loads as local.
TEST_F(ThemeLoading, TheStartSceneHandsTheCatalogueAndALocalThemeToTheThemeScene) {
    ASSERT_NE(engine_.LoadScene(kStartSceneName), nullptr);
    engine_.Step();
    ASSERT_NE(SplashManager::instance, nullptr);
    // Sent while the start scene is active, so the catalogue can reach PluginInterface only
    // through the preference store.
    Send("ThemeConfig", R"({"particleModel":[{"tagName":"love","data":[{"key":"hearts"}]}]})");
    engine_.Step();
    Send("OnLocalCreate", Theme("t-local", true, false, false));
    // The pointer is tested first because it stays null until the theme scene has replaced the
    // start scene, which takes more than the frame that delivers the message.
    ASSERT_TRUE(engine_.RunUntil([&] { return PluginInterface::instance && !PluginInterface::instance->IsLoading(); }, 900));
    PluginInterface* p = PluginInterface::instance.get();
    EXPECT_EQ(engine_.activeScene()->name(), kThemeSceneName);
    ASSERT_TRUE(p->themeConfig.has_value());
    ASSERT_TRUE(p->themeConfig->particleModel.has_value());
    EXPECT_EQ(p->themeConfig->particleModel->at(0).tagName.value_or(""), "love");
    EXPECT_EQ(p->themeID, "t-local");
    EXPECT_TRUE(GamePlayerPrefs::GetBool(ConstantStrings::LOCAL));
    EXPECT_EQ(GamePlayerPrefs::GetString(ConstantStrings::THEME_PATH).value_or(""),
              BaseAssetBundleLoader::DataFolder() + "/localtheme")
        << "the theme completes as one made on the device";
    EXPECT_TRUE(ParticleLoader::instance->isLoaded);
}

TEST_F(ThemeLoading, WithoutAThemeMessageTheStartSceneStays) {
    ASSERT_NE(engine_.LoadScene(kStartSceneName), nullptr);
    engine_.Step();
    Send("ThemeConfig", R"({"particleModel":[]})");
    Send("OnScreenFlag", "home");
    // Fifty steps with no theme message leave the start scene in place; the catalogue and the
    // screen flag alone do not trigger the hand-over.
    engine_.RunFor(5.0);
    EXPECT_EQ(engine_.activeScene()->name(), kStartSceneName);
    ASSERT_NE(SplashManager::instance, nullptr);
    EXPECT_TRUE(SplashManager::instance->logo->activeSelf());
    EXPECT_FALSE(SplashManager::instance->previewLoader->activeSelf());
    EXPECT_EQ(PluginInterface::instance, nullptr);
}

// A debug build plays the authored samples without a host: their catalogue, their particle and
// equalizer packages from the data folder, a second's wait, then the theme as a local one.
TEST_F(ThemeLoading, ADebugBuildPlaysTheAuthoredSamples) {
    ProjectSettingsData debug;
    debug.AppMode = ProjectSettingsData::Mode::debug;
    debug.debugpluginClassName = kBridge;
    // Registering again replaces the release settings given in SetUp, and it must be done before
    // the scene is loaded, since the scene takes its settings from the registration.
    RegisterScenes(engine_, debug);
    kn::LogCapture log;
    ASSERT_NE(engine_.LoadScene(kThemeSceneName), nullptr);
    PluginInterface* p = PluginInterface::instance.get();
    ASSERT_FALSE(p->str.empty()) << "the authored catalogue";
    ASSERT_FALSE(p->plugindata.empty()) << "the authored theme";
    engine_.Step();
    EXPECT_TRUE(p->IsLoading());
    EXPECT_FALSE(log.Contains(kn::LogLevel::Error, "ABC Theme init ")) << "no theme loading sequence in debug";
    ASSERT_TRUE(engine_.RunUntil([&] { return EqualizerLoader::instance->isLoaded; }, 900));
    // The second's wait after both stages.
    engine_.RunFor(0.5);
    EXPECT_TRUE(p->IsLoading());
    // Half a second of the wait has passed by now, so the limit of 30 frames, or 3 seconds, is
    // ample for the rest.
    ASSERT_TRUE(Loaded(p, 30));
    EXPECT_TRUE(log.Contains(kn::LogLevel::Error, "ABC equalizer loading bundle"));
    EXPECT_TRUE(log.Contains(kn::LogLevel::Error, "ABC equalizer loading bundle succed"));
    ASSERT_TRUE(p->themeConfig.has_value());
    EXPECT_TRUE(p->themeConfig->particleModel.has_value() && !p->themeConfig->particleModel->empty());
    EXPECT_FALSE(p->pluginResponse.id.value_or("").empty());
    EXPECT_TRUE(p->themeID.empty()) << "the debug routine sets no theme id";
    EXPECT_TRUE(GamePlayerPrefs::GetBool(ConstantStrings::LOCAL));
    EXPECT_FALSE(GamePlayerPrefs::GetBool("assetClick"));
    EXPECT_TRUE(ParticleLoader::instance->isLoaded);
    EXPECT_FALSE(FrameLoader::instance->isLoaded) << "frames and overlays are not loaded";
    EXPECT_FALSE(OverlayLoader::instance->isLoaded);
    EXPECT_TRUE(VideoPlayerAPI::instance->IsShown());
    EXPECT_NE(EqualizerManager::instance->SelectedEffect(), nullptr) << "a preset was drawn and applied";
    EXPECT_TRUE(host_->CallsTo("onBackSuccess").empty());
}

TEST_F(ThemeLoading, DebugSamplesThatHoldNoCatalogueOrNoThemeAreReported) {
    ProjectSettingsData debug;
    debug.AppMode = ProjectSettingsData::Mode::debug;
    debug.debugpluginClassName = kBridge;
    RegisterScenes(engine_, debug);
    struct Case {
        const char* catalogue;
        const char* theme;
        const char* logged;
        bool completes;
    };
    // A null pointer keeps the authored text. The first case replaces the catalogue by the JSON
    // null: it is logged and the theme still completes. The second cuts the theme off in the
    // middle, and the error stops the routine.
    for (const Case c : {Case{"null", nullptr, "themeConfig null", true},
                         Case{nullptr, "{\"id\":", "routine stopped by an error", false}}) {
        SCOPED_TRACE(c.logged);
        kn::LogCapture log;
        ASSERT_NE(engine_.LoadScene(kThemeSceneName), nullptr);
        PluginInterface* p = PluginInterface::instance.get();
        // The texts are swapped between loading the scene and its first step, because the routine
        // reads them once it runs.
        if (c.catalogue) p->str = c.catalogue;
        if (c.theme) p->plugindata = c.theme;
        engine_.Step();
        ASSERT_TRUE(Loaded(p));
        EXPECT_TRUE(log.ContainsPrefix(kn::LogLevel::Error, c.logged));
        // The catalogue is expected exactly when it was not replaced, so it is absent in the first
        // case and present in the second, where the error came only later.
        EXPECT_EQ(p->themeConfig.has_value(), !c.catalogue);
        // The local flag tells a completed theme from a stopped one; it is cleared afterwards
        // because the store is shared by both rounds and a leftover true would spoil the second.
        EXPECT_EQ(GamePlayerPrefs::GetBool(ConstantStrings::LOCAL), c.completes);
        GamePlayerPrefs::SetBool(ConstantStrings::LOCAL, false);
    }
}

}  // namespace
}  // namespace kinora
