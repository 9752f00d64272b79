/*
 * Runs host scripts, which hold one JSON step a line, against a real DesktopHost and checks what
 * they report. HostScript::Parse turns the text into typed steps or throws a HostScriptError
 * naming the line; Run then steps the engine through them and gathers failures in a report instead
 * of stopping at the first. In the HostScriptRun tests a small component plays the system: it
 * calls the host through the bridge, and the host or the script answers it with messages. The
 * bridge logs those calls, and the script's expectations are checked against that log. The
 * HostScriptParse tests need neither engine nor host.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <variant>
#include <vector>

#include "desktop/host/DesktopHost.h"
#include "desktop/script/HostScript.h"
#include "engine/bridge/BridgeClassHandle.h"
#include "engine/bridge/Bridge.h"
#include "engine/log/Log.h"
#include "engine/prefs/PrefStore.h"
#include "engine/scene/Component.h"
#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiText.h"

#include <nlohmann/json.hpp>

namespace {

using kinora::desktop::HostScript;
using kinora::desktop::HostScriptError;

// Used both by the system's handle and by the host's configuration; the calls meet the host only
// while the two names agree.
constexpr const char* kClass = "test.script.Bridge";

// Stands in for the system: reports when it starts, asks for audio on a message, stores the
// picker's answer, and asks for a duration when its save control is pressed.
struct FakeSystem : kn::ComponentBase<FakeSystem> {
    kn::BridgeClassHandle bridge{kClass};
    void Awake() override {
        // The message's own argument is ignored. The call to selectAudio is what sets off a
        // script's "answer" step, whose reply arrives below as OnAudioSelectionDone.
        RegisterMessage("Ask", [this](const std::string&) {
            bridge.CallStatic("selectAudio", {kn::Bridge::CurrentActivity(), std::string("t1")});
        });
        // The finished video: the system asks the host for more (as it asks for the merge).
        RegisterMessage("OnVideoComplete", [this](const std::string& path) {
            // The tests look only at whether getDuration was called, so an exception over the file
            // itself is dropped and does not end the frame.
            try {
                bridge.CallStaticString("getDuration", {path});
            } catch (const std::exception&) {
            }
        });
        // Goes through the current store, which SetUp replaced with the test's own, so a script
        // can read the path back with an "expect" on the preference.
        RegisterMessage("OnAudioSelectionDone",
                        [](const std::string& path) { kn::PrefStore::Current().SetString("audioPath", path); });
        // The file does not exist on purpose: the call is logged all the same, and that is all the
        // scripts ask about.
        RegisterControlHandler("OnSaveButton", [this] {
            try {
                bridge.CallStaticString("getDuration", {std::string("/no/such/file.mp3")});
            } catch (const std::exception&) {
            }
        });
        // A five-frame recording, one frame a frame, each handed over with its number.
        RegisterControlHandler("OnRecord", [this] {
            // 64 x 64 is also the size of the pictures that the fixture's frame source hands out.
            bridge.CallStatic("initCapturingDemo", {kn::Bridge::CurrentActivity(), 64, 64, 30, 3000});
            bridge.CallStatic("startCapturing");
            // Only arms the countdown; Update sends the frames, so the recording spreads over the
            // engine frames that follow the press.
            framesToRecord = 5;
        });
    }
    // Sends one renderFrame each engine frame while the countdown runs.
    void Update() override {
        if (framesToRecord == 0) return;
        // Turns the countdown into a number that counts up from 1: with 5 left it sends 1, with 1
        // left it sends 5.
        bridge.CallStatic("renderFrame", {6 - framesToRecord});
        // The stop goes out in the same frame as the fifth renderFrame and after it, an order the
        // call order test relies on.
        if (--framesToRecord == 0) bridge.CallStatic("stopCapturing");
    }
    // Frames still to send; 0 means that no recording is running.
    int framesToRecord = 0;
    // Called from Start and not from Awake, so the call is made in the first engine frame. The
    // first script depends on it: it expects no splashLoaded before {"frames": 1} and one after
    // it.
    void Start() override { bridge.CallStatic("splashLoaded", {kn::Bridge::CurrentActivity(), std::string("true")}); }
};

class HostScriptRun : public ::testing::Test {
protected:
    // Prepares the world in the order the parts need it: folder, preference store inside it, host,
    // and the system last, so that the host is there to take the system's first call.
    void SetUp() override {
        // The test's name is part of the folder's, so tests do not share recordings or
        // preferences.
        folder = std::filesystem::temp_directory_path() /
                 ("kinora-script-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(folder);
        // The current store is shared by the whole process. Each test puts in an empty one of its
        // own, and TearDown takes it out again.
        kn::PrefStore::SetCurrent(std::make_unique<kn::PrefStore>(folder / "prefs.sqlite"));
        // The last argument is the frame source. It always succeeds with the same grey picture of
        // 64 x 64 pixels at four bytes each, 16384 bytes in all, so recording needs no renderer.
        host = std::make_unique<kinora::desktop::DesktopHost>(
            engine, kinora::desktop::DesktopBridgeConfig{.className = kClass, .recordingFolder = folder.string()},
            [](uint32_t, int& w, int& h, std::vector<uint8_t>& rgba) {
                w = h = 64;
                rgba.assign(64 * 64 * 4, 128);
                return true;
            });
        // The scripts address their messages and presses to the object's name, so it must stay
        // "PluginInterface".
        engine.CreateScene("Theme1").CreateObject("PluginInterface")->AddComponent<FakeSystem>();
    }
    // The host goes first, as it works in the folder; then the store, whose database file lies
    // there; only then is the folder removed.
    void TearDown() override {
        host.reset();
        kn::PrefStore::SetCurrent(nullptr);
        std::filesystem::remove_all(folder);
    }

    std::filesystem::path folder;
    // A fixed step of 1/30 s makes script times independent of the machine's speed: two seconds
    // are 60 frames, however long they take to run.
    kn::Engine engine{std::make_unique<kn::FixedStepClock>(1.0 / 30.0)};
    std::unique_ptr<kinora::desktop::DesktopHost> host;
    // Exists before SetUp runs, so it also catches lines written ahead of the script; the log
    // expectations search it.
    kn::LogCapture log;
};

// Walks one request through the whole loop: the script sends "Ask", the system calls selectAudio,
// the prepared answer comes back with the file's content, and the preference shows that it
// arrived. The later lines fail on purpose to check the reports.
TEST_F(HostScriptRun, MessagesAnswersControlsAndExpectations) {
    {
        // The stream is a temporary, so the file is written and closed by the end of this
        // statement, before the script is parsed and reads it.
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
{"expect": {"noLogPrefix": "a line nobody"}}
{"expect": {"noLogPrefix": "ABC: wrong"}}
)",
                                          folder);
    // Sixteen lines make fifteen steps: the comment is no step, but it still counts in the line
    // numbers of the failures.
    EXPECT_EQ(script.steps().size(), 15u);
    // Written before the run starts and found all the same by the script's last line, because the
    // capture is already listening.
    kn::Log::Error("ABC: wrong no such file");
    auto report = script.Run(engine, host->Bridge(), log);
    // The run goes on after a failure, so all four faulty lines, 12, 13, 14 and 16, are reported
    // in script order.
    ASSERT_EQ(report.failures.size(), 4u) << report.failures[0];
    // rfind with position 0 can match only at the start, so this tests for a prefix; the rest of
    // the message may differ.
    EXPECT_EQ(report.failures[0].rfind("line 12: expected a call of splashLoaded", 0), 0u) << report.failures[0];
    EXPECT_EQ(report.failures[1], "line 13: expected the log line \"a line nobody wrote\"");
    EXPECT_EQ(report.failures[2].rfind("line 14: no 1 call(s) of stopCapturing", 0), 0u) << report.failures[2];
    EXPECT_EQ(report.failures[3], "line 16: expected no log line \"ABC: wrong\", found \"ABC: wrong no such file\"");
    // The press waits for second 2.0 and the wait for stopCapturing then uses up its 0.5 s. The
    // tiny allowance covers the rounding from adding up many steps of 1/30 s.
    EXPECT_GE(report.endTime, 2.5 - 1e-9);
    EXPECT_EQ(host->Bridge().Log().CallsOf("selectAudio").size(), 1u);
}

// An answer lies ready until its call comes. Here the system never calls selectVideo, so the run
// ends with the answer unused, and that counts as a failure.
TEST_F(HostScriptRun, AnAnswerNobodyAskedForFailsTheRun) {
    auto report = HostScript::Parse(R"({"answer": {"call": "selectVideo", "to": "PluginInterface", "method": "OnVideoSelected", "argJson": {"videoPath": "/v.mp4"}}}
{"wait": 0.2})")
                      .Run(engine, host->Bridge(), log);
    ASSERT_EQ(report.failures.size(), 1u);
    EXPECT_NE(report.failures[0].find("selectVideo"), std::string::npos);
}

// Calls made once a frame are counted, with only the first and the last available for comparison.
// Five calls therefore match [1] and [5], while [6] matches neither, and waiting for a sixth call
// runs into its timeout.
TEST_F(HostScriptRun, PerFrameCallsAreCountedAndTheirFirstAndLastCompared) {
    auto report = HostScript::Parse(R"({"expect": {"noCall": "renderFrame"}}
{"press": {"object": "PluginInterface", "handler": "OnRecord"}}
{"waitFor": {"call": "renderFrame", "count": 5, "timeout": 2}}
{"expect": {"call": "renderFrame", "args": [1]}}
{"expect": {"call": "renderFrame", "args": [5]}}
{"expect": {"call": "renderFrame", "args": [6]}}
{"expect": {"noCall": "renderFrame"}}
{"waitFor": {"call": "renderFrame", "count": 6, "timeout": 0.5}}
)")
                      .Run(engine, host->Bridge(), log);
    // Joined into one text so that a wrong number of failures prints them all. The assertion on
    // the size also guards the indexing after it.
    std::string all;
    for (const auto& f : report.failures) all += f + "\n";
    ASSERT_EQ(report.failures.size(), 3u) << all;
    EXPECT_EQ(report.failures[0], "line 6: expected a call of renderFrame with [6]");
    EXPECT_EQ(report.failures[1], "line 7: expected no call of renderFrame (saw 5)");
    EXPECT_EQ(report.failures[2].rfind("line 8: no 6 call(s) of renderFrame within 0.5 s (saw 5)", 0), 0u)
        << report.failures[2];
    // The log holds no single entries for this call, although the count of 5 in the messages above
    // comes from the same run.
    EXPECT_TRUE(host->Bridge().Log().CallsOf("renderFrame").empty()) << "tallied, not kept";
    EXPECT_EQ(host->Bridge().FramesTaken(), 5);
}

// Every value is checked when the script is read: nothing runs from a script with a fault, and
// the fault names its line.
TEST(HostScriptParse, ValuesAreCheckedWhenTheScriptIsRead) {
    // 100000 nested lists, which a parser that recurses without a limit could pay for with its
    // stack. The reader has to turn them down with an ordinary error.
    const std::string deep = std::string(100000, '[') + std::string(100000, ']');
    struct Case {
        // A std::string, unlike in the other tables, because the deeply nested case is put
        // together at run time.
        std::string text;
        const char* message;
    } cases[] = {
        {"{\"frames\": 1}\n{\"waitFor\": {\"call\": \"a\", \"count\": \"2\"}}",
         "line 2: waitFor: \"count\" takes a whole number"},
        {"{\"waitFor\": {\"call\": \"a\", \"count\": 0}}", "line 1: waitFor: \"count\" is out of range"},
        {"{\"waitFor\": {\"call\": \"a\", \"count\": 18446744073709551615}}", "line 1: waitFor: \"count\" is out of range"},
        {"{\"waitFor\": {\"call\": \"a\", \"timeout\": 1e300}}", "line 1: waitFor: \"timeout\" is too long"},
        {"{\"waitFor\": {\"call\": \"a\", \"idle\": true}}", "line 1: waitFor needs one of"},
        {"{\"waitFor\": {\"idle\": false}}", "line 1: waitFor: \"idle\" can only be true"},
        {"{\"waitFor\": {\"call\": \"a\", \"timout\": 3}}", "line 1: waitFor takes no key \"timout\""},
        {"{\"expect\": {\"pref\": 5, \"int\": 1}}", "line 1: expect: \"pref\" must be text, not a whole number"},
        {"{\"expect\": {\"pref\": \"local\"}}", "line 1: expect pref needs exactly one of \"text\", \"int\", \"absent\""},
        {"{\"expect\": {\"pref\": \"local\", \"int\": \"1\"}}", "line 1: expect: \"int\" takes a whole number"},
        {"{\"expect\": {\"pref\": \"local\", \"absent\": false}}", "line 1: expect: \"absent\" can only be true"},
        {"{\"expect\": {\"call\": \"a\", \"args\": [1.5]}}", "line 1: expect: args[0] can never match"},
        {"{\"expect\": {\"call\": \"a\", \"args\": \"x\"}}", "line 1: expect: \"args\" must be a list"},
        {"{\"expect\": {\"noCall\": \"\"}}", "line 1: expect: \"noCall\" must not be empty"},
        {"{\"send\": {\"to\": \"A\", \"method\": \"M\", \"argFile\": \"no-such-file.json\"}}",
         "line 1: send: argFile \"no-such-file.json\": no such file"},
        {"{\"send\": {\"to\": \"A\", \"method\": \"M\", \"argFile\": 3}}", "line 1: send: \"argFile\" must be text"},
        {"{\"send\": {\"to\": \"A\", \"method\": \"M\", \"argFile\": \"/\"}}", "line 1: send: argFile \"/\" is a folder"},
        {"{\"send\": {\"to\": 1, \"method\": \"M\", \"arg\": \"\"}}", "line 1: send: \"to\" must be text"},
        {"{\"press\": \"OnSave\"}", "line 1: press takes an object, not text"},
        {"{\"wait\": 1e300}", "line 1: wait is too long"},
        {"{\"wait\": \"1\"}", "line 1: wait takes seconds (a number), not text"},
        {"{\"frames\": 1.5}", "line 1: frames takes a whole number"},
        {"{\"frames\": 100000000000}", "line 1: frames is out of range"},
        {"{\"at\": 1e300, \"frames\": 1}", "line 1: \"at\" is too long"},
        {"{\"at\": -1, \"frames\": 1}", "line 1: \"at\" takes seconds, not a negative number"},
        {"{\"at\": \"soon\", \"frames\": 1}", "line 1: \"at\" takes seconds (a number), not text"},
        {"{\"frames\": 1}\n\n{\"send\": {\"to\": \"A\", \"method\": \"M\", \"argJson\": " + deep + "}}",
         "line 3: nested too deeply"},
        {"{\"jump\\u001b[31m\": 1}", "line 1: unknown step \"jump\\x1b[31m\""},
    };
    for (const Case& c : cases) {
        try {
            HostScript::Parse(c.text);
            // Reached only when Parse did not throw. The text is cut because the nested case is
            // over 200000 characters long.
            ADD_FAILURE() << "accepted: " << c.text.substr(0, 200);
        } catch (const HostScriptError& e) {
            // Compares the beginning only, so a message may go on with further detail.
            EXPECT_EQ(std::string(e.what()).rfind(c.message, 0), 0u) << e.what();
        }
    }
}

// Looks at the parsed steps themselves, without running them, to see that each value ends up in
// the right type.
TEST(HostScriptParse, TypedStepsCarryTheirValues) {
    const auto folder = std::filesystem::temp_directory_path() / "kinora-script-typed";
    std::filesystem::create_directories(folder);
    // Closed at the end of the statement, so the content is on disk when Parse opens the file.
    std::ofstream(folder / "pick.json") << "{\"a\":1}";
    HostScript script = HostScript::Parse(R"({"at": 1.5, "answer": {"call": "selectImages", "to": "P", "method": "M", "argFile": "pick.json"}}
{"waitFor": {"call": "renderFrame", "count": 3}}
{"expect": {"pref": "local", "int": -4}}
{"expect": {"pref": "local", "absent": true}}
{"send": {"to": "P", "method": "M", "argJson": {"b": [1, "x"]}}}
)",
                                          folder);
    // Removed before the checks: the answer's text can only have come from the time of parsing.
    std::filesystem::remove_all(folder);
    using namespace kinora::desktop::script;
    ASSERT_EQ(script.steps().size(), 5u);
    EXPECT_EQ(script.steps()[0].at, 1.5);
    // Checked with ASSERT because std::get on the wrong alternative would throw in the lines that
    // follow.
    ASSERT_TRUE(std::holds_alternative<Answer>(script.steps()[0].action));
    EXPECT_EQ(std::get<Answer>(script.steps()[0].action).arg, "{\"a\":1}") << "read when the script is read";
    ASSERT_TRUE(std::holds_alternative<WaitForCall>(script.steps()[1].action));
    EXPECT_EQ(std::get<WaitForCall>(script.steps()[1].action).count, 3);
    // The script names no timeout here, so this is the default, in seconds.
    EXPECT_EQ(std::get<WaitForCall>(script.steps()[1].action).timeout, 60.0);
    // The value is a variant, and the type must match too: a whole number is held as int64_t, so
    // -4 is compared as one.
    EXPECT_EQ(std::get<ExpectPref>(script.steps()[2].action).value, (decltype(ExpectPref::value){int64_t{-4}}));
    // "absent" has a type of its own, which keeps a missing preference apart from an empty text or
    // a zero.
    EXPECT_TRUE(std::holds_alternative<PrefAbsent>(std::get<ExpectPref>(script.steps()[3].action).value));
    // argJson is sent as compact text, without the spaces of the script.
    EXPECT_EQ(std::get<Send>(script.steps()[4].action).arg, "{\"b\":[1,\"x\"]}");
}

// Covers the shape of a line: exactly one known step, written as a JSON object with the keys it
// needs. An "at" alone is no step, and two steps on one line are refused rather than run in some
// order.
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

// The steps that look at the screen and at the order of the host's calls.
TEST_F(HostScriptRun, CallOrderAndExactCounts) {
    auto report = HostScript::Parse(R"({"frames": 1}
{"press": {"object": "PluginInterface", "handler": "OnRecord"}}
{"waitFor": {"call": "stopCapturing", "timeout": 2}}
{"expect": {"order": ["splashLoaded", "initCapturingDemo", "startCapturing", "renderFrame", "renderFrame", "stopCapturing"]}}
{"expect": {"order": ["startCapturing", "initCapturingDemo"]}}
{"expect": {"order": ["stopCapturing", "renderFrame"]}}
{"expect": {"order": ["selectAudio"]}}
{"expect": {"call": "renderFrame", "count": 5}}
{"expect": {"call": "splashLoaded", "count": 2}}
{"expect": {"call": "selectAudio", "count": 0}}
)")
                      .Run(engine, host->Bridge(), log);
    std::string all;
    for (const auto& f : report.failures) all += f + "\n";
    ASSERT_EQ(report.failures.size(), 4u) << all;
    EXPECT_EQ(report.failures[0].rfind("line 5: expected the calls in the order [\"startCapturing\",\"initCapturingDemo\"]: "
                                       "no call of initCapturingDemo after startCapturing",
                                       0),
              0u)
        << all;
    EXPECT_EQ(report.failures[1].rfind("line 6: ", 0), 0u) << all;
    EXPECT_NE(report.failures[1].find("no call of renderFrame after stopCapturing"), std::string::npos) << all;
    // Searched in two parts, so the wording between the line number and the reason is left open.
    EXPECT_NE(report.failures[2].find("line 7: "), std::string::npos) << all;
    EXPECT_NE(report.failures[2].find("no call of selectAudio"), std::string::npos) << all;
    EXPECT_EQ(report.failures[3], "line 9: expected 2 call(s) of splashLoaded, saw 1");
}

// The canvas is added to the scene that SetUp made, so the script presses by path a button that is
// bound to the same system component.
TEST_F(HostScriptRun, TapsByPathReachTheControlWhereItShows) {
    kn::Scene& scene = *engine.activeScene();
    auto* system = scene.Find("PluginInterface")->GetComponent<FakeSystem>();
    kn::GameObject* canvas = scene.CreateObject("Canvas");
    canvas->AddComponent<kn::Canvas>();
    canvas->AddComponent<kn::RectTransform>();
    kn::GameObject* button = scene.CreateObject("SaveButton", canvas);
    button->AddComponent<kn::RectTransform>()->SetFixed({0.8f, 0.2f}, {100, 60});
    // Gives the button a surface for the tap to hit.
    button->AddComponent<kn::UiImage>();
    button->AddComponent<kn::Button>()->AddHandler(system, "OnSaveButton");
    kn::GameObject* label = scene.CreateObject("Label", button);
    label->AddComponent<kn::RectTransform>()->StretchToParent();
    auto* text = label->AddComponent<kn::UiText>();
    text->text = "Save";
    // The label stretches over the whole button, so its centre is the button's centre. If it took
    // raycasts, it would be hit in place of the button.
    text->raycastTarget = false;
    kn::GameObject* hidden = scene.CreateObject("Hidden", canvas);
    hidden->AddComponent<kn::RectTransform>();
    // Inactive from the start: a press must refuse it, while the "active": false expectation can
    // still find it by its path.
    hidden->SetActive(false);

    auto report = HostScript::Parse(R"({"frames": 1}
{"expect": {"object": "Canvas/SaveButton", "active": true}}
{"expect": {"object": "Canvas/Hidden", "active": false}}
{"expect": {"object": "Canvas/SaveButton/Label", "text": "Save"}}
{"press": {"path": "Canvas/SaveButton"}}
{"expect": {"call": "getDuration", "count": 1}}
{"press": {"path": "Canvas/Hidden"}}
{"press": {"path": "Canvas/Nothing"}}
{"expect": {"object": "Canvas/Hidden", "active": true}}
{"expect": {"object": "Canvas/SaveButton/Label", "text": "Saved"}}
{"expect": {"views": []}}
{"expect": {"musicPlaying": false}}
{"snapshot": {"file": "a.png"}}
)")
                      .Run(engine, host->Bridge(), log);
    std::string all;
    for (const auto& f : report.failures) all += f + "\n";
    ASSERT_EQ(report.failures.size(), 7u) << all;
    EXPECT_EQ(report.failures[0], "line 7: cannot press: \"Canvas/Hidden\" is hidden") << all;
    EXPECT_EQ(report.failures[1].rfind("line 8: cannot press: no object \"Canvas/Nothing\"", 0), 0u) << all;
    EXPECT_EQ(report.failures[2], "line 9: expected Canvas/Hidden to show, but it is hidden") << all;
    EXPECT_EQ(report.failures[3], "line 10: expected Canvas/SaveButton/Label to read \"Saved\", it reads \"Save\"") << all;
    EXPECT_EQ(report.failures[4], "line 11: the scene has no view stack") << all;
    EXPECT_EQ(report.failures[5], "line 12: the scene has no background music player") << all;
    // The fixture sets up no renderer for the host, so a snapshot has nothing to take its picture
    // from and reports that as a failure of its line.
    EXPECT_EQ(report.failures[6].rfind("line 13: snapshot a.png: nothing draws the screen", 0), 0u) << all;
    // Still one call after the two refused presses, so neither of them reached the button's
    // handler.
    EXPECT_EQ(host->Bridge().Log().CountOf("getDuration"), 1);
}

// Storing is a step of its own between Parse and Run, so that the preferences are in place before
// the system starts and reads them.
TEST_F(HostScriptRun, PreferencesAreStoredBeforeTheStart) {
    HostScript script = HostScript::Parse(R"(# what a device that ran the app before holds
{"setPref": {"key": "screenFlag", "text": "menu"}}
{"setPref": {"key": "tikvol", "int": 1}}
{"expect": {"pref": "screenFlag", "text": "menu"}}
{"expect": {"pref": "tikvol", "int": 1}}
)");
    EXPECT_FALSE(kn::PrefStore::Current().HasKey("screenFlag")) << "nothing is stored while the script is read";
    // Without this call the two expectations in the script would find nothing, since Parse only
    // remembers the values.
    script.StorePreferences();
    auto report = script.Run(engine, host->Bridge(), log);
    // The message is put together only if the check fails, so failures[0] is not touched when the
    // list is empty.
    EXPECT_TRUE(report.ok()) << report.failures[0];
    // The two setPref lines count as steps run, along with the two expectations.
    EXPECT_EQ(report.stepsRun, 4);
}

// Two folders matter here: the script's file names start from the folder given to Parse, but the
// paths inside a theme start from the theme's own folder.
TEST(HostScriptParse, ThemeFilesAreSentWithAbsolutePaths) {
    const auto folder = std::filesystem::temp_directory_path() / "kinora-script-theme" / "themes";
    std::filesystem::create_directories(folder);
    // Holds one path of each kind: relative, absolute, upwards with "..", empty, missing, nested
    // in an object, and a look-alike under a key that is not a path. The media files themselves
    // are not created, so Parse must not ask for them.
    std::ofstream(folder / "t.json") << R"({"id": "t", "audiopath": "media/m.wav", "videopath": "/abs/v.mp4",
        "imageList": [{"url": "../pics/a.png", "text": "A"}, {"url": ""}, {"text": "no url"}],
        "particlePath": {"path": "p.zip", "isReload": true}, "overlayPath": {"path": "/pk/o.zip"}, "extra": "media/x",
        "videoPath": "clips/v.mp4"})";
    HostScript script = HostScript::Parse(
        R"({"send": {"to": "PluginInterface", "method": "OnAssetDownload", "argTheme": "themes/t.json"}}
{"answer": {"call": "selectAudio", "to": "PluginInterface", "method": "OnAudioSelectionDone", "argPath": "themes/../themes/t.json"}})",
        folder.parent_path());
    std::filesystem::remove_all(folder.parent_path());
    // Brought to the absolute and normalised form that the sent paths should have, so they can be
    // compared as text.
    const std::string base = std::filesystem::absolute(folder).lexically_normal().string();
    // ordered_json keeps the keys as written; the plain json type sorts them, which would hide a
    // change of order from the check on the first key.
    const auto sent = nlohmann::ordered_json::parse(std::get<kinora::desktop::script::Send>(script.steps()[0].action).arg);
    EXPECT_EQ(sent["audiopath"], base + "/media/m.wav");
    EXPECT_EQ(sent["videopath"], "/abs/v.mp4");
    // The ".." is resolved, not passed on: from .../themes the picture lies in .../pics.
    EXPECT_EQ(sent["imageList"][0]["url"], std::filesystem::path(base).parent_path().string() + "/pics/a.png");
    EXPECT_EQ(sent["imageList"][1]["url"], "") << "an empty path stays empty";
    EXPECT_EQ(sent["particlePath"]["path"], base + "/p.zip");
    EXPECT_EQ(sent["overlayPath"]["path"], "/pk/o.zip");
    EXPECT_EQ(sent["extra"], "media/x") << "only the paths a theme names are taken as paths";
    EXPECT_EQ(sent["videoPath"], base + "/clips/v.mp4") << "a video choice's path";
    EXPECT_EQ(sent.begin().key(), "id") << "the fields keep their order";
    // The detour "themes/../themes" is gone as well, which shows that argPath is normalised and
    // not just joined to the folder.
    EXPECT_EQ(std::get<kinora::desktop::script::Answer>(script.steps()[1].action).arg, base + "/t.json")
        << "a picked file is answered with its absolute path";
}

TEST(HostScriptParse, ScreenAndOrderStepsAreCheckedWhenRead) {
    // Faults that are found without a scene or a screen. A snapshot's path must stay in the output
    // folder, and "shots/../../x.png" climbs out of it although it starts inside. setPref belongs
    // before all steps that run, so neither a step ahead of it nor an "at" is allowed. An argPath
    // must name a file, so the root folder counts as missing.
    struct Case {
        const char* text;
        const char* message;
    } cases[] = {
        {"{\"snapshot\": {\"file\": \"/tmp/x.png\"}}", "line 1: snapshot: \"file\" must be relative to the output folder"},
        {"{\"snapshot\": {\"file\": \"shots/../../x.png\"}}", "line 1: snapshot: \"file\" must stay inside the output folder"},
        {"{\"snapshot\": {\"file\": \"shots/a.jpg\"}}", "line 1: snapshot: \"file\" must name a .png file"},
        {"{\"snapshot\": {\"file\": \"a.png\", \"overlays\": 1}}", "line 1: snapshot: \"overlays\" must be true or false"},
        {"{\"snapshot\": {}}", "line 1: snapshot needs \"file\""},
        {"{\"frames\": 1}\n{\"setPref\": {\"key\": \"k\", \"int\": 1}}", "line 2: setPref stores a preference before the system starts"},
        {"{\"at\": 1, \"setPref\": {\"key\": \"k\", \"int\": 1}}", "line 1: setPref takes no \"at\""},
        {"{\"setPref\": {\"key\": \"k\"}}", "line 1: setPref needs exactly one of \"text\", \"int\""},
        {"{\"setPref\": {\"key\": \"\", \"text\": \"x\"}}", "line 1: setPref: \"key\" must not be empty"},
        {"{\"expect\": {\"call\": \"a\", \"args\": [], \"count\": 1}}", "line 1: expect call takes \"args\" or \"count\", not both"},
        {"{\"expect\": {\"call\": \"a\", \"count\": -1}}", "line 1: expect: \"count\" is out of range"},
        {"{\"expect\": {\"order\": []}}", "line 1: expect: \"order\" must name at least one"},
        {"{\"expect\": {\"order\": [\"a\", 3]}}", "line 1: expect: order[1] must be text"},
        {"{\"expect\": {\"object\": \"A/B\"}}", "line 1: expect object needs exactly one of \"active\", \"text\""},
        {"{\"expect\": {\"object\": \"A\", \"active\": \"yes\"}}", "line 1: expect: \"active\" must be true or false"},
        {"{\"expect\": {\"object\": \"A\", \"text\": \"x\", \"shown\": 1}}", "line 1: expect takes no key \"shown\""},
        {"{\"expect\": {\"views\": \"ViewMenu\"}}", "line 1: expect: \"views\" must be a list of names"},
        {"{\"expect\": {\"musicPlaying\": 1}}", "line 1: expect: \"musicPlaying\" must be true or false"},
        {"{\"press\": {\"path\": \"A\", \"handler\": \"B\"}}", "line 1: press takes either \"path\""},
        {"{\"press\": {\"path\": \"\"}}", "line 1: press: \"path\" must not be empty"},
        {"{\"send\": {\"to\": \"A\", \"method\": \"M\", \"argTheme\": \"missing.json\"}}",
         "line 1: send: argTheme \"missing.json\": no such file"},
        {"{\"send\": {\"to\": \"A\", \"method\": \"M\", \"arg\": \"\", \"argTheme\": \"t.json\"}}", "line 1: send needs exactly one of"},
        {"{\"send\": {\"to\": \"A\", \"method\": \"M\", \"argPath\": \"no/song.mp3\"}}", "line 1: send: argPath \"no/song.mp3\": no such file"},
        {"{\"send\": {\"to\": \"A\", \"method\": \"M\", \"argPath\": \"/\"}}", "line 1: send: argPath \"/\": no such file"},
    };
    for (const Case& c : cases) {
        try {
            HostScript::Parse(c.text);
            // No exception means the fault got through, so the test fails here and the loop goes
            // on with the next case.
            ADD_FAILURE() << "accepted: " << c.text;
        } catch (const HostScriptError& e) {
            EXPECT_EQ(std::string(e.what()).rfind(c.message, 0), 0u) << e.what();
        }
    }
}

// Shows its object's first child once the frame time reaches `at`.
struct ShowLater : kn::ComponentBase<ShowLater> {
    // In seconds of engine time; left at 0, the child shows in the first frame.
    double at = 0.0;
    void Update() override {
        // Sits on the parent, which stays active, and needs a child to be there by the first
        // update. Repeating the call in later frames changes nothing.
        if (engine()->time().time >= at) gameObject()->GetChild(0)->SetActive(true);
    }
};

TEST_F(HostScriptRun, WaitsForAStateEndWhenItHoldsOrFailAtTheirTimeout) {
    kn::Scene& scene = *engine.activeScene();
    kn::GameObject* holder = scene.CreateObject("Holder");
    holder->AddComponent<ShowLater>()->at = 0.5;
    kn::GameObject* late = scene.CreateObject("Late", holder);
    // Hidden before the run, so the first print shows it with its mark and the wait has something
    // to wait for.
    late->SetActive(false);
    std::ostringstream printed;
    kinora::desktop::HostScriptRunOptions options;
    // Takes the output of the "print" steps, which is compared as a whole at the end.
    options.out = &printed;
    // The timeouts then count in engine time, which the sum in the end time check depends on.
    options.realTimeStateWaits = false;
    auto report = HostScript::Parse(R"({"print": {"object": "Holder"}}
{"waitFor": {"object": "Holder/Late", "active": true, "timeout": 2}}
{"print": {"object": "Holder", "depth": 0}}
{"print": {"object": "Holder"}}
{"waitFor": {"pref": "local", "int": 1, "timeout": 0.25}}
{"waitFor": {"object": "Holder/Gone", "active": true, "timeout": 0.1}}
)")
                      .Run(engine, host->Bridge(), log, options);
    std::string all;
    for (const auto& f : report.failures) all += f + "\n";
    ASSERT_EQ(report.failures.size(), 2u) << all;
    EXPECT_EQ(report.failures[0], "line 5: expected the number 1 under \"local\" (waited 0.25 s)");
    EXPECT_EQ(report.failures[1].rfind("line 6: no object \"Holder/Gone\"", 0), 0u) << all;
    // 0.5 s at 30 frames a second, then 0.25 s of waiting for what never came.
    EXPECT_NEAR(report.endTime, 0.5 + 0.25 + 0.1, 2.0 / 30.0);
    // The first tree marks Late as hidden, depth 0 leaves the children out, and the last tree,
    // printed after the wait, shows Late without the mark. Each level is indented by two spaces.
    EXPECT_EQ(printed.str(), "Holder\n  Late (hidden)\nHolder\nHolder\n  Late\n");
}

// Idle means nothing left to do across a frame: the finished video reaches the system in a
// later frame than the host's work ends, and what the system asks then is waited for too.
TEST_F(HostScriptRun, IdleWaitsForWhatTheSystemAsksOnceTheHostHasAnswered) {
    auto report = HostScript::Parse(R"({"press": {"object": "PluginInterface", "handler": "OnRecord"}}
{"waitFor": {"call": "stopCapturing", "timeout": 2}}
{"waitFor": {"idle": true, "timeout": 30}}
{"expect": {"call": "getDuration", "count": 1}}
)")
                      .Run(engine, host->Bridge(), log);
    EXPECT_TRUE(report.ok()) << report.failures[0];
}

}  // namespace
