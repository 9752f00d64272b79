/*
 * Checks both directions of the link between PluginInterface and its host. Outgoing calls are
 * listed in one Operations table and captured by a RecordingBridge; the same table is run with a
 * working host, with the bridge class missing and with the host method failing. Incoming messages
 * are sent to the object by name, and the engine is stepped before their effect is checked. The
 * host's activity must be set before the plugin object is created, and the arguments the table
 * expects depend on the fixture and on PrepareThemeState.
 */
#include "system/host/PluginInterface.h"

#include "engine/bridge/Bridge.h"
#include "engine/log/Log.h"
#include "engine/prefs/PrefStore.h"
#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"
#include "system/host/ConstantStrings.h"
#include "system/host/GamePlayerPrefs.h"
#include "system/host/HostCalls.h"
#include "system/slideshow/ThemeImageChange.h"
#include "system/views/ViewAniamtionUI.h"
#include "tests/support/RecordingBridge.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <functional>

namespace fs = std::filesystem;

namespace kinora {
namespace {

// A RecordingBridge receives the plugin's calls only when it is registered under the class name
// the plugin uses, so the settings and the tests share these constants.
const std::string kBridge = "test.kinora.Bridge";
const std::string kDebugBridge = "test.kinora.DebugBridge";
constexpr int kActivity = 7;

// Both class names are filled in whatever the mode, so the mode alone decides which one is used.
ProjectSettingsData Settings(ProjectSettingsData::Mode mode) {
    ProjectSettingsData s;
    s.AppMode = mode;
    s.pluginClassName = kBridge;
    s.debugpluginClassName = kDebugBridge;
    return s;
}

// Serves twice: as the text set on the scene's editing component and as the source of the JSON
// expected in the SelectImages row. A change here reaches both sides together.
TextData OneImageTextSet() {
    ImageList image;
    image.url = "/pics/a.jpg";
    image.text = "Hello";
    TextData set;
    set.equalizerText = "EQ";
    set.imageList = std::vector<ImageList>{image};
    return set;
}

// A theme scene with the controller on its own object, a fresh preference store in a temporary
// folder, and the host's activity set before the object is created.
class PluginInterfaceTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::path(::testing::TempDir()) / "pluginXXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
        kn::PrefStore::SetCurrent(std::make_unique<kn::PrefStore>(dir_ / "prefs.sqlite"));
        kn::Bridge::SetCurrentActivity(kn::ActivityObject{kActivity});
    }
    void TearDown() override {
        // The current activity and the current store are process-wide, so both are reset to keep
        // them from leaking into the next test.
        kn::Bridge::SetCurrentActivity(kn::ActivityObject{});
        kn::PrefStore::SetCurrent(nullptr);
        fs::remove_all(dir_);
    }

    // Builds the scene around the plugin and steps the engine once. It may be called again within
    // a test; the newest plugin then becomes PluginInterface::instance.
    PluginInterface* Create(ProjectSettingsData settings = Settings(ProjectSettingsData::Mode::release)) {
        kn::Scene& scene = engine_.CreateScene("Theme1");
        PluginInterface* plugin = scene.CreateObject("PluginInterface")->AddComponent<PluginInterface>(std::move(settings));
        auto* slideshow = scene.CreateObject("ThemeImageChange")->AddComponent<ThemeImageChange>();
        // SelectImages takes its sizes from this component and sends the height first, hence
        // "1280, 720" in the table.
        slideshow->imageHeight = 1280;
        slideshow->imageWidth = 720;
        editing_ = scene.CreateObject("ViewAniamtionUI")->AddComponent<ViewAniamtionUI>();
        editing_->textData = OneImageTextSet();
        engine_.Step();
        return plugin;
    }

    kn::Engine engine_;
    fs::path dir_;
    ViewAniamtionUI* editing_ = nullptr;
};

TEST_F(PluginInterfaceTest, OnCreationRegistersItselfAndPicksTheBridgeClassOfItsMode) {
    // Built without settings and without a scene object, the component holds its built-in class
    // name.
    EXPECT_EQ(PluginInterface().corexPluginClass, "com.brq.lumereel.corex.AndroidBridge");

    struct Case {
        ProjectSettingsData::Mode mode;
        std::string className;
    };
    for (const Case& c : {Case{ProjectSettingsData::Mode::release, kBridge},
                          Case{ProjectSettingsData::Mode::debug, kDebugBridge}}) {
        PluginInterface* plugin = Create(Settings(c.mode));
        // On the second pass the first plugin still exists in its scene, yet the newer one has
        // taken over as instance.
        EXPECT_EQ(PluginInterface::instance, plugin);
        EXPECT_EQ(plugin->corexPluginClass, c.className);
        EXPECT_EQ(plugin->BridgeHandle().ClassName(), c.className);
        EXPECT_EQ(plugin->Activity(), kn::ActivityObject{kActivity});
    }

    engine_.Destroy(PluginInterface::instance->gameObject());
    engine_.Step();
    // The static pointer is cleared once the object is gone, so it does not dangle.
    EXPECT_EQ(PluginInterface::instance, nullptr);
}

TEST_F(PluginInterfaceTest, TheActivityIsTheOneCurrentWhenTheObjectWasCreated) {
    PluginInterface* plugin = Create();
    // Registered after the plugin was created and still reached, so the class is looked up by name
    // at call time.
    kn::RecordingBridge host(kBridge);
    // The plugin was created with activity 7. Switching to 99 now must not matter: the call below
    // still carries activity#7.
    kn::Bridge::SetCurrentActivity(kn::ActivityObject{99});
    plugin->OnSelectVideo();
    EXPECT_EQ(host.Calls().at(0).Printable(), "selectVideo(activity#7)");
}

// Every host operation: how the system invokes it, the call the host must see, and how a
// failure of that call is reported.
enum class Report { Wrong, WrongMethodNotFound, WrongInitCapturing, Toast };

// The call field does double duty: it is the expected printed form, and its part before the
// parenthesis is the method name that the failure test makes the host refuse.
struct Operation {
    const char* name;
    std::function<void(PluginInterface&)> invoke;
    std::string call;  // "" when it depends on the fixture (see Calls)
    Report report;
};

// Built on first use and then shared by reference. The expected strings hold values that
// PrepareThemeState sets, such as "t42", "home" and the two paths, so the two must change
// together. SelectImages builds its JSON with the same serialiser instead of a literal. The four
// capturing rows go through HostCalls directly, with the plugin's bridge handle and, where needed,
// its activity.
const std::vector<Operation>& Operations() {
    static const std::vector<Operation> operations = {
        {"SelectImages", [](PluginInterface& p) { p.SelectImages(5); },
         "selectImages(activity#7, 1280, 720, 5, " + kn::ToPrintable(OneImageTextSet().ToJson()) + ", \"t42\")",
         Report::Wrong},
        {"AudioSelection", [](PluginInterface& p) { p.AudioSelection(); }, R"(selectAudio(activity#7, "t42"))",
         Report::Toast},
        {"OnSelectVideo", [](PluginInterface& p) { p.OnSelectVideo(); }, "selectVideo(activity#7)", Report::Wrong},
        {"SetText", [](PluginInterface& p) { p.SetText(R"({"equalizerText":"hi"})"); },
         R"(navigateToTextScreen(activity#7, "{\"equalizerText\":\"hi\"}"))", Report::Wrong},
        {"MergeAudioVideo", [](PluginInterface& p) { p.MergeAudioVideo(); },
         R"(mergeAudioVideo(activity#7, "/rec/out.mp4", "/music/song.mp3", "True", "t42"))", Report::Toast},
        {"GetAudioDelay", [](PluginInterface& p) { (void)p.GetAudioDelay("/music/song.mp3"); },
         R"(getDuration("/music/song.mp3"))", Report::Toast},
        {"MuteUnMuteSystemSound", [](PluginInterface& p) { p.MuteUnMuteSystemSound(); },
         R"(setSoundMuteUnMute(activity#7, "True"))", Report::Toast},
        {"OnParticleLog", [](PluginInterface& p) { p.OnParticleLog("snow"); },
         R"(onParticle(activity#7, "t42", "snow"))", Report::Wrong},
        {"OnEffectLog", [](PluginInterface& p) { p.OnEffectLog("vintage"); },
         R"(onEffect(activity#7, "t42", "vintage"))", Report::Wrong},
        {"OnFrameLog", [](PluginInterface& p) { p.OnFrameLog("gold"); }, R"(onFrame(activity#7, "t42", "gold"))",
         Report::Wrong},
        {"SaveThemeLog", [](PluginInterface& p) { p.SaveThemeLog("vintage", "snow", "none"); },
         R"(saveTheme(activity#7, "t42", "vintage", "snow", "none"))", Report::Wrong},
        {"SetUnSetFavTheme", [](PluginInterface& p) { p.SetUnSetFavTheme("Love", true); },
         R"(manageFavouriteUnFavourite(activity#7, "Love", "True"))", Report::Wrong},
        {"NavigateToHomeScreen", [](PluginInterface& p) { p.NavigateToHomeScreen(); }, "onBackCallHome(activity#7)",
         Report::Wrong},
        {"NavigateToAllThemes", [](PluginInterface& p) { p.NavigateToAllThemes("Love"); },
         R"(navigateToAllThemes(activity#7, "Love"))", Report::Wrong},
        {"OnBackSuccess", [](PluginInterface& p) { p.OnBackSuccess(); }, R"(onBackSuccess(activity#7, "home"))",
         Report::Wrong},
        {"selectedResolution", [](PluginInterface& p) { p.selectedResolution("480*854"); },
         R"(selectedResolution(activity#7, "480*854"))", Report::WrongMethodNotFound},
        {"InitCapturingDemo",
         [](PluginInterface& p) { HostCalls::InitCapturingDemo(p.BridgeHandle(), p.Activity(), 720, 1280, 30, 5000000); },
         "initCapturingDemo(activity#7, 720, 1280, 30, 5000000)", Report::WrongInitCapturing},
        {"StartCapturing", [](PluginInterface& p) { HostCalls::StartCapturing(p.BridgeHandle()); }, "startCapturing()",
         Report::Wrong},
        {"RenderFrame", [](PluginInterface& p) { HostCalls::RenderFrame(p.BridgeHandle(), 17); }, "renderFrame(17)",
         Report::Wrong},
        {"StopCapturing", [](PluginInterface& p) { HostCalls::StopCapturing(p.BridgeHandle()); }, "stopCapturing()",
         Report::Wrong},
    };
    return operations;
}

// The fixture state the table expects: theme "t42", back-key flag "home", the recorded video
// and the music stored, the sound switched off.
void PrepareThemeState(PluginInterface& plugin) {
    // These values come back in the table's calls: the theme id in most of the logging rows,
    // "home" in onBackSuccess.
    plugin.themeID = "t42";
    plugin.SetBackKeyFlag("home");
    GamePlayerPrefs::SetString(ConstantStrings::VID, "/rec/out.mp4");
    GamePlayerPrefs::SetString(ConstantStrings::AUD, "/music/song.mp3");
    // A stored true is what both sound rows expect to be sent as the text "True".
    GamePlayerPrefs::SetBool(ConstantStrings::SND_STATE, true);
}

// What the operation's failure must leave behind: exactly one error line or exactly one toast.
void ExpectReport(const Operation& op, const std::string& message, const kn::LogCapture& log,
                  const kn::RecordingBridge& toasts) {
    SCOPED_TRACE(op.name);
    const std::vector<std::string> errors = log.Texts(kn::LogLevel::Error);
    // The toast case returns early, because the check after the switch demands that there be no
    // toast.
    switch (op.report) {
        case Report::Toast:
            EXPECT_TRUE(errors.empty());
            EXPECT_EQ(toasts.Toasts(), std::vector<std::string>{message});
            return;
        // The message follows "wrong" without a space, so the missing class gives "ABC: wrongclass
        // not found: test.kinora.Nowhere". The comparison is exact, spacing included.
        case Report::Wrong: EXPECT_EQ(errors, std::vector<std::string>{"ABC: wrong" + message}); break;
        case Report::WrongMethodNotFound:
            EXPECT_EQ(errors, std::vector<std::string>{"ABC: wrong  method not found" + message});
            break;
        case Report::WrongInitCapturing:
            EXPECT_EQ(errors, std::vector<std::string>{"ABC: wrong initCapturing not call" + message});
            break;
    }
    EXPECT_TRUE(toasts.Toasts().empty());
}

TEST_F(PluginInterfaceTest, EveryHostCallSendsItsArgumentsInOrder) {
    PluginInterface* plugin = Create();
    PrepareThemeState(*plugin);
    kn::RecordingBridge host(kBridge);
    kn::LogCapture log;
    for (const Operation& op : Operations()) {
        SCOPED_TRACE(op.name);
        // Cleared for each row, so the count of one below belongs to this operation alone.
        host.Clear();
        op.invoke(*plugin);
        auto calls = host.Calls();
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].Printable(), op.call);
    }
    // The log spans the whole loop, so one check at the end covers all the operations.
    EXPECT_TRUE(log.Texts(kn::LogLevel::Error).empty());
    EXPECT_TRUE(host.Toasts().empty());
}

TEST_F(PluginInterfaceTest, WithTheBridgeClassMissingEveryCallFailsWithItsOwnReportAndTheCallerGoesOn) {
    ProjectSettingsData settings = Settings(ProjectSettingsData::Mode::release);
    // No bridge is registered under this name, so the lookup of the class itself fails, before any
    // method is reached.
    settings.pluginClassName = "test.kinora.Nowhere";
    PluginInterface* plugin = Create(settings);
    PrepareThemeState(*plugin);
    kn::RecordingBridge other(kBridge);  // a bridge under another name, to catch the toasts
    for (const Operation& op : Operations()) {
        // A new capture for each row, because ExpectReport compares the complete list of errors
        // with a single line.
        kn::LogCapture log;
        other.Clear();
        op.invoke(*plugin);  // must not throw
        ExpectReport(op, "class not found: test.kinora.Nowhere", log, other);
    }
    EXPECT_TRUE(other.Calls().empty());
}

TEST_F(PluginInterfaceTest, AFailingHostMethodIsReportedWithTheHostsText) {
    PluginInterface* plugin = Create();
    PrepareThemeState(*plugin);
    kn::RecordingBridge host(kBridge);
    for (const Operation& op : Operations()) {
        // Takes the text before the first parenthesis: "selectVideo(activity#7)" gives
        // "selectVideo".
        const std::string method = op.call.substr(0, op.call.find('('));
        host.Fail(method, "java.lang.IllegalStateException: " + method);
        kn::LogCapture log;
        // Comes after Fail, so Clear has to drop the recorded calls and toasts but keep the
        // failure that was set.
        host.Clear();
        op.invoke(*plugin);
        // Unlike with a missing class, the call does reach the host and is recorded, although it
        // then fails.
        EXPECT_EQ(host.Calls().size(), 1u) << op.name;
        ExpectReport(op, "java.lang.IllegalStateException: " + method, log, host);
    }
}

TEST_F(PluginInterfaceTest, GetAudioDelayReturnsTheHostsTextOrNothingOnFailure) {
    PluginInterface* plugin = Create();
    kn::RecordingBridge host(kBridge);
    host.Answer("getDuration", "12.5");
    EXPECT_EQ(plugin->GetAudioDelay("/music/song.mp3"), "12.5");

    // Replaces the answer set above for the same method.
    host.Fail("getDuration", "no such file");
    // Failure gives nullopt, which a caller can tell apart from any text the host returns; the
    // host's message goes to a toast.
    EXPECT_EQ(plugin->GetAudioDelay("/music/gone.mp3"), std::nullopt);
    EXPECT_EQ(host.Toasts(), std::vector<std::string>{"no such file"});
}

TEST_F(PluginInterfaceTest, SoundFlagsGoAsTrueOrFalseAsTheStoredSoundStateReads) {
    struct Case {
        const char* label;
        std::optional<std::int64_t> stored;  // no value: the key is absent
        const char* flag;
    };
    // In this order: the store starts without the key.
    const Case cases[] = {
        {"absent", std::nullopt, "False"},
        {"1", 1, "True"},
        {"0", 0, "False"},
        {"2", 2, "False"},
    };
    PluginInterface* plugin = Create();
    kn::RecordingBridge host(kBridge);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Written through the raw store because SetBool only stores 0 or 1 and could not produce
        // the row with 2.
        if (c.stored) kn::PrefStore::Current().SetInt(ConstantStrings::SND_STATE, *c.stored);
        host.Clear();
        plugin->MuteUnMuteSystemSound();
        // Both operations run on the same stored value, to show that they read the flag by the
        // same rule.
        plugin->MergeAudioVideo();
        auto calls = host.Calls();
        ASSERT_EQ(calls.size(), 2u);
        // The flag sits at different places: index 1 right after the activity in
        // setSoundMuteUnMute, index 3 after the two paths in mergeAudioVideo. Wrapping it in
        // std::string makes the comparison one of text.
        EXPECT_EQ(calls[0].args.at(1), kn::BridgeArg(std::string(c.flag)));
        EXPECT_EQ(calls[1].args.at(3), kn::BridgeArg(std::string(c.flag)));
    }
}

TEST_F(PluginInterfaceTest, MergeWithNothingStoredSendsEmptyPathsAndSoundOn) {
    PluginInterface* plugin = Create();
    plugin->themeID = "t1";
    kn::RecordingBridge host(kBridge);
    plugin->MergeAudioVideo();
    // Absent paths go out as empty strings, so the argument count and order stay the same, and the
    // absent sound state goes as "False".
    EXPECT_EQ(host.Calls().at(0).Printable(), R"(mergeAudioVideo(activity#7, "", "", "False", "t1"))");
}

TEST_F(PluginInterfaceTest, SelectImagesSendsTheTextSetUnlessAVideoIsSelected) {
    PluginInterface* plugin = Create();
    kn::RecordingBridge host(kBridge);
    // A default text set has no image list, which is different from an empty one.
    TextData noImages;
    editing_->textData = noImages;

    plugin->SelectImages(5);
    editing_->textData = OneImageTextSet();
    // The editing component holds a full text set again, so an empty argument in the second call
    // can only come from this flag.
    plugin->isVideoSelected = true;
    plugin->SelectImages(5);

    auto calls = host.Calls();
    ASSERT_EQ(calls.size(), 2u);
    // The arguments are activity, height, width, count, text set and theme id, which puts the text
    // set at index 4.
    const std::string* sent = std::get_if<std::string>(&calls[0].args.at(4));
    ASSERT_NE(sent, nullptr);
    EXPECT_EQ(TextData::FromJson(*sent), noImages);
    // Comparing the parsed sets would not tell a null list from a left-out one, so the raw text is
    // checked as well: the field must be present as null.
    EXPECT_NE(sent->find("\"imageList\":null"), std::string::npos) << *sent;
    EXPECT_EQ(calls[1].args.at(4), kn::BridgeArg(std::string()));
    // Only the text is withheld for a video; the count of 5 is still sent.
    EXPECT_EQ(calls[1].args.at(3), kn::BridgeArg(5));
}

TEST_F(PluginInterfaceTest, FavouriteFlagGoesAsText) {
    PluginInterface* plugin = Create();
    kn::RecordingBridge host(kBridge);
    plugin->SetUnSetFavTheme("Love", false);
    plugin->SetUnSetFavTheme("Love", true);
    // The printable form keeps the quotes around text, which is why the expected value contains
    // them.
    EXPECT_EQ(host.CallsTo("manageFavouriteUnFavourite").at(0).printable.at(2), "\"False\"");
    EXPECT_EQ(host.CallsTo("manageFavouriteUnFavourite").at(1).printable.at(2), "\"True\"");
}

TEST_F(PluginInterfaceTest, ShowToastReachesTheHostWithTheTextAlone) {
    kn::RecordingBridge host(kBridge);
    // A static call that works with no plugin object in any scene. It is recorded as a toast and
    // does not appear among the bridge calls.
    PluginInterface::ShowToast("Please select images");
    EXPECT_EQ(host.Toasts(), std::vector<std::string>{"Please select images"});
    EXPECT_TRUE(host.Calls().empty());
}

}  // namespace
}  // namespace kinora

namespace kinora {
namespace {

TEST_F(PluginInterfaceTest, ThemeConfigMessageStoresThenReadsTheCatalogue) {
    PluginInterface* plugin = Create();
    kn::LogCapture log;
    const std::string catalogue = R"({"frames":[{"key":"Gold"}]})";
    // The first argument is the name of the scene object, the second the message, the third its
    // text.
    engine_.SendMessage("PluginInterface", "ThemeConfig", catalogue);
    engine_.Step();
    // The arrival itself is logged at Error level, with the catalogue straight after the prefix,
    // so an error line here does not mean a failure.
    EXPECT_TRUE(log.Contains(kn::LogLevel::Error, "ABC THEME CONFIG" + catalogue));
    EXPECT_EQ(GamePlayerPrefs::GetString(ConstantStrings::THEMECONFIG), catalogue);
    ASSERT_TRUE(plugin->themeConfig.has_value());
    EXPECT_EQ(plugin->themeConfig->frames->at(0).key, "Gold");

    // Not a catalogue: the text is stored all the same, the catalogue held before stays.
    engine_.SendMessage("PluginInterface", "ThemeConfig", R"({"frames":7})");
    engine_.Step();
    // Storing comes before parsing, so the stored text and the catalogue held in memory can differ
    // after a bad message.
    EXPECT_EQ(GamePlayerPrefs::GetString(ConstantStrings::THEMECONFIG), R"({"frames":7})");
    EXPECT_EQ(plugin->themeConfig->frames->at(0).key, "Gold");
    // The parse failure does not escape from Step; it ends as an error line naming the message and
    // the object.
    EXPECT_TRUE(log.ContainsPrefix(kn::LogLevel::Error, "message ThemeConfig for 'PluginInterface' failed"));
}

TEST_F(PluginInterfaceTest, ADeeplyNestedCatalogueIsRefusedAndTheOneHeldBeforeStays) {
    PluginInterface* plugin = Create();
    engine_.SendMessage("PluginInterface", "ThemeConfig", R"({"frames":[{"key":"Gold"}]})");
    engine_.Step();
    // Started after the first message, so only lines from the refused one are searched.
    kn::LogCapture log;
    // The 70000 brackets are balanced, so the text is well formed and only its depth can be the
    // reason for refusal. "Silver" stands before the deep part: if fields were taken over while
    // parsing, it would already have replaced "Gold".
    const std::string deep = R"({"frames":[{"key":"Silver"}],"x":)" + std::string(70000, '[') +
                             std::string(70000, ']') + R"(,"overlays":[]})";
    engine_.SendMessage("PluginInterface", "ThemeConfig", deep);
    engine_.Step();
    ASSERT_TRUE(plugin->themeConfig.has_value());
    EXPECT_EQ(plugin->themeConfig->frames->at(0).key, "Gold");
    bool reported = false;
    // Searches all the error lines, since the arrival of the message is also logged at this level.
    for (const std::string& line : log.Texts(kn::LogLevel::Error))
        reported |= line.find("nested deeper than") != std::string::npos;
    EXPECT_TRUE(reported);
}

TEST_F(PluginInterfaceTest, ScreenFlagMessageSetsTheBackKeyFlag) {
    PluginInterface* plugin = Create();
    engine_.SendMessage("PluginInterface", "OnScreenFlag", "first");
    // Both messages are handled within the single step below, in the order they were sent, so the
    // later one decides the flag.
    engine_.SendMessage("PluginInterface", "OnScreenFlag", "last");
    engine_.Step();
    EXPECT_EQ(plugin->BackKeyFlag(), "last");
}

}  // namespace
}  // namespace kinora
