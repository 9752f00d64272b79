#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>

#include "engine/bridge/Bridge.h"
#include "engine/log/Log.h"
#include "engine/prefs/PrefStore.h"
#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"
#include "system/audio/MuteUnmuteButton.h"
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
        host_ = std::make_unique<kn::RecordingBridge>(kBridge);
        ProjectSettingsData settings;
        settings.AppMode = ProjectSettingsData::Mode::release;
        settings.pluginClassName = kBridge;
        RegisterScenes(engine_, settings);
    }
    void TearDown() override {
        engine_.CreateScene("empty");
        host_.reset();
        kn::PrefStore::SetCurrent(nullptr);
        fs::remove_all(dir_);
    }
    PluginInterface* Open() {
        EXPECT_NE(engine_.LoadScene(kThemeSceneName), nullptr);
        engine_.Step();
        return PluginInterface::instance.get();
    }
    void Send(const std::string& method, const std::string& argument) {
        engine_.SendMessage("PluginInterface", method, argument);
    }
    bool Loaded(PluginInterface* p, int frames = 900) {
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

    std::ofstream(dir_ / "broken.zip") << "not a package";
    Send("OnAssetDownload", Theme("t-broken", false, false, true, (dir_ / "broken.zip").string()));
    ASSERT_TRUE(Loaded(p));
    EXPECT_EQ(p->themeID, "t-broken");
    EXPECT_TRUE(OverlayAssetLoader::instance->isCorrupted);
    EXPECT_FALSE(OverlayLoader::instance->isLoaded) << "the broken kind keeps no objects";
    EXPECT_FALSE(GamePlayerPrefs::GetBool("assetClick"));
}

TEST_F(ThemeLoading, ASecondThemeWhileTheFirstWaitsForAPackageReplacesIt) {
    PluginInterface* p = Open();
    Send("OnAssetDownload", Theme("first", true, true, true));
    engine_.Step();
    ASSERT_TRUE(p->IsLoading());
    Send("OnLocalCreate", Theme("second", false, true, false));
    ASSERT_TRUE(Loaded(p));
    EXPECT_EQ(p->themeID, "second");
    EXPECT_TRUE(GamePlayerPrefs::GetBool(ConstantStrings::LOCAL));
    EXPECT_TRUE(FrameLoader::instance->isLoaded);
    EXPECT_EQ(GamePlayerPrefs::GetString(ConstantStrings::RES).value_or("").find("\"second\"") != std::string::npos, true);
}

TEST_F(ThemeLoading, AVideoThemeShowsTheVideoWithItsMusic) {
    PluginInterface* p = Open();
    std::string json = Theme("t-video", false, false, false);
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
    VideoManager::instance->isRecording = true;
    Send("OnUserVolume", "false");
    engine_.Step();
    EXPECT_TRUE(GamePlayerPrefs::GetBool(ConstantStrings::SND_STATE)) << "ignored during a recording";
    VideoManager::instance->isRecording = false;
}

}  // namespace
}  // namespace kinora
