/*
 * Drives the start scene on a fixed clock and checks what it does with messages from the host. The
 * fixture gives it a temporary preference store, a recording bridge and a theme scene that is
 * little more than a counter. Messages go to the object named PluginInterface, their arguments end
 * up as preferences, and a theme message then makes the start scene load the theme scene, which
 * finds them there. Start must run before Send, as it loads the scene that takes the messages.
 */
#include "system/host/SplashManager.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "engine/bridge/Bridge.h"
#include "engine/log/Log.h"
#include "engine/prefs/PrefStore.h"
#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Graphic.h"
#include "system/host/ConstantStrings.h"
#include "system/host/FlagText.h"
#include "system/host/GamePlayerPrefs.h"
#include "system/scenes/Scenes.h"
#include "tests/support/RecordingBridge.h"

namespace fs = std::filesystem;

namespace kinora {
namespace {

const std::string kBridge = "test.kinora.Bridge";

// The two class names differ, so corexPluginClass shows which build mode was followed.
ProjectSettingsData Settings() {
    ProjectSettingsData s;
    s.AppMode = ProjectSettingsData::Mode::release;
    s.pluginClassName = kBridge;
    s.debugpluginClassName = "test.kinora.DebugBridge";
    return s;
}

// The start scene as the host opens it, with a stand-in theme scene (so the tests see the
// hand-over without building the whole theme scene) and a fresh preference store.
class SplashManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp replaces the trailing XXXXXX in place, so it needs a writable buffer that
        // outlives the call.
        std::string pattern = (fs::path(::testing::TempDir()) / "splashXXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
        kn::PrefStore::SetCurrent(std::make_unique<kn::PrefStore>(dir_ / "prefs.sqlite"));
        kn::Bridge::SetCurrentActivity(kn::ActivityObject{7});
        RegisterScenes(engine_, Settings());
        // Registered after RegisterScenes so that this builder takes the place of the real one
        // under the same name. The preferences are read while the scene is being built, which
        // shows that they were stored before the hand-over.
        engine_.RegisterScene(kThemeSceneName, [this](kn::Scene& scene) {
            ++themeScenesBuilt_;
            // What the theme scene finds in the store when it starts.
            seenConfig_ = GamePlayerPrefs::GetString(ConstantStrings::THEMECONFIG).value_or("");
            seenLocal_ = GamePlayerPrefs::GetBool(ConstantStrings::LOCAL);
            scene.CreateObject("PluginInterface");
        });
    }
    void TearDown() override {
        kn::Bridge::SetCurrentActivity(kn::ActivityObject{});
        // The store is released before its folder is deleted, since its database file lives there.
        kn::PrefStore::SetCurrent(nullptr);
        fs::remove_all(dir_);
    }

    SplashManager* Start() {
        engine_.LoadScene(kStartSceneName);
        engine_.Step();
        return SplashManager::instance.get();
    }
    void Send(const std::string& method, const std::string& argument) {
        engine_.SendMessage("PluginInterface", method, argument);
        engine_.Step();
    }

    kn::RecordingBridge host_{kBridge};
    kn::Engine engine_{std::make_unique<kn::FixedStepClock>(0.1)};
    fs::path dir_;
    int themeScenesBuilt_ = 0;
    std::string seenConfig_;
    // Starts as true so that the false expected after OnAssetDownload must have come from the
    // store.
    bool seenLocal_ = true;
};

TEST_F(SplashManagerTest, TellsTheHostItIsUpAndFadesTheLogoIn) {
    SplashManager* splash = Start();
    ASSERT_NE(splash, nullptr);
    EXPECT_EQ(splash->corexPluginClass, kBridge);
    ASSERT_EQ(host_.Methods(), std::vector<std::string>{"splashLoaded"});
    EXPECT_EQ(host_.Calls().at(0).Printable(), R"(splashLoaded(activity#7, "true"))");
    EXPECT_FLOAT_EQ(splash->logoCanvasGroup->alpha, 0.0f);
    engine_.Step();
    const float early = splash->logoCanvasGroup->alpha;
    EXPECT_GT(early, 0.0f);
    EXPECT_LT(early, 1.0f);
    // Six more steps of 0.1 s, after the one above, are enough for the fade to reach its end.
    engine_.RunFor(0.6);
    EXPECT_FLOAT_EQ(splash->logoCanvasGroup->alpha, 1.0f);
    EXPECT_TRUE(splash->logo->activeSelf());
    EXPECT_FALSE(splash->previewLoader->activeSelf());
}

TEST_F(SplashManagerTest, AFailedSplashLoadedIsLoggedAndTheSceneStillTakesMessages) {
    host_.Fail("splashLoaded", "no receiver");
    kn::LogCapture log;
    Start();
    EXPECT_TRUE(log.Contains(kn::LogLevel::Error, "ABC: wrongno receiver"));
    Send("OnScreenFlag", "home");
    EXPECT_EQ(GamePlayerPrefs::GetString("screenFlag").value_or(""), "home");
}

TEST_F(SplashManagerTest, ValuesSentBeforeTheThemeAreStoredAndTheLastOneWins) {
    kn::LogCapture log;
    Start();
    Send("ThemeConfig", R"({"a":1})");
    Send("ThemeConfig", R"({"b":2})");
    Send("OnScreenFlag", "first");
    Send("OnScreenFlag", "second");
    // Spaces around the flag and its letter case do not matter.
    Send("OnUserVolume", " TRUE ");
    Send("OnAppDefault", "x=1");
    EXPECT_EQ(GamePlayerPrefs::GetString(ConstantStrings::THEMECONFIG).value_or(""), R"({"b":2})");
    EXPECT_TRUE(log.Contains(kn::LogLevel::Error, R"(ABC THEME CONFIG{"b":2})"));
    EXPECT_TRUE(log.Contains(kn::LogLevel::Error, "ABC datax=1"));
    EXPECT_EQ(GamePlayerPrefs::GetString("screenFlag").value_or(""), "second");
    EXPECT_TRUE(GamePlayerPrefs::GetBool("tikvol"));
    Send("OnUserVolume", "False");
    EXPECT_FALSE(GamePlayerPrefs::GetBool("tikvol"));
    // A stored false still counts as a key, unlike a flag that was refused, which leaves no key
    // behind.
    EXPECT_TRUE(GamePlayerPrefs::HasKey("tikvol"));
    EXPECT_EQ(themeScenesBuilt_, 0) << "no theme message, no theme scene";
}

TEST_F(SplashManagerTest, AVolumeFlagThatIsNoFlagStoresNothing) {
    Start();
    Send("OnUserVolume", "loud");
    EXPECT_FALSE(GamePlayerPrefs::HasKey("tikvol"));
    EXPECT_THROW(ParseFlagText("yes"), FlagTextError);
    EXPECT_THROW(ParseFlagText(""), FlagTextError);
    EXPECT_TRUE(ParseFlagText("tRuE"));
}

TEST_F(SplashManagerTest, AThemeMessageStoresTheDescriptionAndHandsOverToTheThemeScene) {
    struct Case {
        const char* message;
        bool local;
    };
    // Both messages take the same path and differ in the local flag. The engine and the store live
    // through both rounds, so the counter is reset and the start scene loaded anew.
    for (const Case c : {Case{"OnAssetDownload", false}, Case{"OnLocalCreate", true}}) {
        SCOPED_TRACE(c.message);
        themeScenesBuilt_ = 0;
        SplashManager* splash = Start();
        Send("ThemeConfig", R"({"catalogue":true})");
        engine_.SendMessage("PluginInterface", c.message, R"({"id":"t1"})");
        engine_.Step();
        EXPECT_EQ(GamePlayerPrefs::GetString(ConstantStrings::RES).value_or(""), R"({"id":"t1"})");
        EXPECT_EQ(GamePlayerPrefs::GetBool(ConstantStrings::LOCAL), c.local);
        ASSERT_NE(SplashManager::instance, nullptr) << "the load completes in a later frame";
        // The splash pointer may be used here because the start scene lasts until the next step;
        // after that step it must not be.
        EXPECT_FALSE(splash->logo->activeSelf());
        EXPECT_TRUE(splash->previewLoader->activeSelf());
        engine_.Step();
        EXPECT_EQ(engine_.activeScene()->name(), kThemeSceneName);
        EXPECT_EQ(SplashManager::instance, nullptr) << "the start scene is gone";
        EXPECT_EQ(themeScenesBuilt_, 1);
        EXPECT_EQ(seenConfig_, R"({"catalogue":true})");
        EXPECT_EQ(seenLocal_, c.local);
    }
}

}  // namespace
}  // namespace kinora
