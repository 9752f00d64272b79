#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "desktop/host/DesktopHost.h"
#include "desktop/script/HostScript.h"
#include "engine/bridge/BridgeClassHandle.h"
#include "engine/bridge/Bridge.h"
#include "engine/log/Log.h"
#include "engine/prefs/PrefStore.h"
#include "engine/scene/Component.h"
#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"

namespace {

using kinora::desktop::HostScript;
using kinora::desktop::HostScriptError;

constexpr const char* kClass = "test.script.Bridge";

// Stands in for the system: reports when it starts, asks for audio on a message, stores the
// picker's answer, and asks for a duration when its save control is pressed.
struct FakeSystem : kn::ComponentBase<FakeSystem> {
    kn::BridgeClassHandle bridge{kClass};
    void Awake() override {
        RegisterMessage("Ask", [this](const std::string&) {
            bridge.CallStatic("selectAudio", {kn::Bridge::CurrentActivity(), std::string("t1")});
        });
        RegisterMessage("OnAudioSelectionDone",
                        [](const std::string& path) { kn::PrefStore::Current().SetString("audioPath", path); });
        RegisterControlHandler("OnSaveButton", [this] {
            try {
                bridge.CallStaticString("getDuration", {std::string("/no/such/file.mp3")});
            } catch (const std::exception&) {
            }
        });
    }
    void Start() override { bridge.CallStatic("splashLoaded", {kn::Bridge::CurrentActivity(), std::string("true")}); }
};

class HostScriptRun : public ::testing::Test {
protected:
    void SetUp() override {
        folder = std::filesystem::temp_directory_path() /
                 ("kinora-script-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(folder);
        kn::PrefStore::SetCurrent(std::make_unique<kn::PrefStore>(folder / "prefs.sqlite"));
        host = std::make_unique<kinora::desktop::DesktopHost>(
            engine, kinora::desktop::DesktopBridgeConfig{.className = kClass, .recordingFolder = folder.string()},
            nullptr);
        engine.CreateScene("Theme1").CreateObject("PluginInterface")->AddComponent<FakeSystem>();
    }
    void TearDown() override {
        host.reset();
        kn::PrefStore::SetCurrent(nullptr);
        std::filesystem::remove_all(folder);
    }

    std::filesystem::path folder;
    kn::Engine engine{std::make_unique<kn::FixedStepClock>(1.0 / 30.0)};
    std::unique_ptr<kinora::desktop::DesktopHost> host;
    kn::LogCapture log;
};

TEST_F(HostScriptRun, MessagesAnswersControlsAndExpectations) {
    {
        std::ofstream(folder / "audio.txt") << "/music/a.mp3";
    }
    HostScript script = HostScript::Parse(R"(# a host session
{"expect": {"noCall": "splashLoaded"}}
{"frames": 1}
{"expect": {"call": "splashLoaded", "args": [{"activity": 1}, "true"]}}
{"answer": {"call": "selectAudio", "to": "PluginInterface", "method": "OnAudioSelectionDone", "argFile": "audio.txt"}}
{"send": {"to": "PluginInterface", "method": "Ask", "arg": ""}}
{"waitFor": {"call": "selectAudio", "timeout": 1}}
{"frames": 1}
{"expect": {"pref": "audioPath", "text": "/music/a.mp3"}}
{"at": 2.0, "press": {"object": "PluginInterface", "handler": "OnSaveButton"}}
{"expect": {"call": "getDuration", "args": ["*"]}}
{"expect": {"call": "splashLoaded", "args": [{"activity": 1}, "false"]}}
{"expect": {"log": "a line nobody wrote"}}
{"waitFor": {"call": "stopCapturing", "timeout": 0.5}}
)",
                                          folder);
    EXPECT_EQ(script.steps().size(), 13u);
    auto report = script.Run(engine, host->Bridge(), log);
    ASSERT_EQ(report.failures.size(), 3u) << report.failures[0];
    EXPECT_EQ(report.failures[0].rfind("line 12: expected a call of splashLoaded", 0), 0u) << report.failures[0];
    EXPECT_EQ(report.failures[1], "line 13: expected the log line \"a line nobody wrote\"");
    EXPECT_EQ(report.failures[2].rfind("line 14: no 1 call(s) of stopCapturing", 0), 0u) << report.failures[2];
    EXPECT_GE(report.endTime, 2.5 - 1e-9);
    EXPECT_EQ(host->Bridge().Log().CallsOf("selectAudio").size(), 1u);
}

TEST_F(HostScriptRun, AnAnswerNobodyAskedForFailsTheRun) {
    auto report = HostScript::Parse(R"({"answer": {"call": "selectVideo", "to": "PluginInterface", "method": "OnVideoSelected", "argJson": {"videoPath": "/v.mp4"}}}
{"wait": 0.2})")
                      .Run(engine, host->Bridge(), log);
    ASSERT_EQ(report.failures.size(), 1u);
    EXPECT_NE(report.failures[0].find("selectVideo"), std::string::npos);
}

TEST(HostScriptParse, BadLinesNameTheirLine) {
    struct Case {
        const char* text;
        const char* message;
    } cases[] = {
        {"{\"frames\": 1}\nnot json", "line 2: not JSON"},
        {"{\"jump\": 1}", "line 1: unknown step \"jump\""},
        {"{\"send\": {\"to\": \"A\", \"arg\": \"x\"}}", "line 1: send needs \"method\""},
        {"{\"send\": {\"to\": \"A\", \"method\": \"M\"}}", "line 1: send needs exactly one of"},
        {"{\"wait\": 1, \"frames\": 2}", "line 1: one step a line"},
        {"{\"wait\": -1}", "line 1: wait takes seconds"},
        {"{\"at\": 1}", "line 1: no step on this line"},
        {"[1, 2]", "line 1: a step is a JSON object"},
        {"{\"expect\": {\"call\": \"a\", \"log\": \"b\"}}", "line 1: expect needs exactly one of"},
    };
    for (const Case& c : cases) {
        try {
            HostScript::Parse(c.text);
            ADD_FAILURE() << "accepted: " << c.text;
        } catch (const HostScriptError& e) {
            EXPECT_EQ(std::string(e.what()).rfind(c.message, 0), 0u) << e.what();
        }
    }
}

}  // namespace
