// The real `kinora host` verb, as a host developer runs it: headless system, scripted host.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/media/image/ImageDecoder.h"
#include "tests/desktop/media/MediaTestSupport.h"

namespace {

using kinora::desktop::test::Quote;
using kinora::desktop::test::RunCommand;
using kinora::desktop::test::ScratchFolder;

// Plays scripts of JSON lines through the host verb in a child process and checks the exit status,
// the printed report and the files produced. A run ends with 0 when every step holds, 1 when an
// expectation fails and 2 when the script, scene or settings cannot be used, and the tests rely on
// that split. Scripts and results live in a scratch folder per test, except for the samples, whose
// names come from the source examples while the copies in the build folder are played.
const std::string kKinora = KINORA_EXECUTABLE;
const std::string kExamples = KINORA_EXAMPLES;
const std::string kBuildExamples = KINORA_BUILD_EXAMPLES;

// The temporary stream closes at the end of its statement, so the text is on disk before a command
// reads it. Writing to an existing name replaces the file, which lets the table of bad scripts
// reuse one path.
std::string WriteScript(const ScratchFolder& dir, const std::string& name, const std::string& text) {
    std::string path = dir.File(name);
    std::ofstream(path) << text;
    return path;
}

TEST(HostCommand, ScriptDrivesTheThemeSceneAndPreferencesOutliveTheRun) {
    ScratchFolder dir;
    const std::string prefs = dir.File("prefs.sqlite");
    std::string first = WriteScript(dir, "first.jsonl", R"(
{"send": {"to": "PluginInterface", "method": "ThemeConfig", "argJson": {"frames": [{"key": "gold"}]}}}
{"frames": 1}
{"expect": {"log": "ABC THEME CONFIG{\"frames\":[{\"key\":\"gold\"}]}"}}
{"send": {"to": "Nobody", "method": "OnBackTheme", "arg": "x"}}
{"at": 0.5, "expect": {"logPrefix": "message OnBackTheme for 'Nobody'"}}
)");
    auto run = RunCommand(kKinora + " host --script " + Quote(first) + " --prefs " + Quote(prefs) + " --calls " +
                              Quote(dir.File("calls.jsonl")),
                          true);
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_NE(run.output.find("5 steps, 0 failed"), std::string::npos) << run.output;
    EXPECT_TRUE(std::ifstream(dir.File("calls.jsonl")).good());

    std::string second = WriteScript(dir, "second.jsonl", R"(
{"expect": {"pref": "themeconfig", "text": "{\"frames\":[{\"key\":\"gold\"}]}"}}
{"expect": {"call": "selectImages"}}
)");
    run = RunCommand(kKinora + " host --script " + Quote(second) + " --prefs " + Quote(prefs), true);
    EXPECT_EQ(run.exitCode, 1) << run.output;
    EXPECT_NE(run.output.find("line 3: expected a call of selectImages"), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("line 2:"), std::string::npos) << "the stored catalogue survived the restart\n"
                                                              << run.output;
}

TEST(HostCommand, UnreadableScriptOrSceneExitsWithTwo) {
    ScratchFolder dir;
    std::string bad = WriteScript(dir, "bad.jsonl", "{\"frames\": 1}\n{\"teleport\": 3}\n");
    auto run = RunCommand(kKinora + " host --script " + Quote(bad), true);
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_NE(run.output.find("line 2: unknown step \"teleport\""), std::string::npos) << run.output;

    std::string ok = WriteScript(dir, "ok.jsonl", "{\"frames\": 1}\n");
    run = RunCommand(kKinora + " host --script " + Quote(ok) + " --scene Nowhere", true);
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_NE(run.output.find("no scene named Nowhere"), std::string::npos) << run.output;

    run = RunCommand(kKinora + " host --script " + Quote(dir.File("missing.jsonl")), true);
    EXPECT_EQ(run.exitCode, 2);
}

// Scripts with a fault are refused whole, before the system starts: exit 2 and the line.
TEST(HostCommand, BadScriptsAreRefusedWithTheirLine) {
    ScratchFolder dir;
    // Seventy thousand opening braces ask for a nesting depth that a reader recursing once per
    // brace might not survive; the reader has to stop at a limit and still name the line.
    const std::string deep = std::string(70000, '{') ;
    // Each row is one faulty script and the message it must produce. The value 1e300 is a finite
    // double, so it reads as a number and must be turned down for its length instead.
    struct Case {
        std::string script;
        std::string message;
    } cases[] = {
        {"{\"frames\": 1}\n{\"waitFor\": {\"call\": \"splashLoaded\", \"count\": \"2\"}}\n",
         "line 2: waitFor: \"count\" takes a whole number"},
        {"{\"expect\": {\"pref\": 5, \"int\": 1}}\n", "line 1: expect: \"pref\" must be text"},
        {"{\"expect\": {\"pref\": \"local\"}}\n", "line 1: expect pref needs exactly one of"},
        {"{\"send\": {\"to\": \"PluginInterface\", \"method\": \"ThemeConfig\", \"argFile\": \"gone.json\"}}\n",
         "line 1: send: argFile \"gone.json\": no such file"},
        {"{\"wait\": 1e300}\n", "line 1: wait is too long"},
        {"{\"at\": 1e300, \"expect\": {\"noCall\": \"x\"}}\n", "line 1: \"at\" is too long"},
        {"{\"frames\": 1}\n{\"send\": " + deep + "\n", "line 2: nested too deeply"},
    };
    for (const Case& c : cases) {
        std::string path = WriteScript(dir, "bad.jsonl", c.script);
        auto run = RunCommand(kKinora + " host --script " + Quote(path), true);
        // The texts are cut short because the deeply nested script would put 70,000 characters
        // into a failure message.
        EXPECT_EQ(run.exitCode, 2) << c.script.substr(0, 100) << "\n" << run.output.substr(0, 400);
        EXPECT_NE(run.output.find(c.message), std::string::npos) << run.output.substr(0, 400);
    }

    std::filesystem::create_directories(dir.File("folder.jsonl"));
    auto run = RunCommand(kKinora + " host --script " + Quote(dir.File("folder.jsonl")), true);
    EXPECT_EQ(run.exitCode, 2) << run.output;
    EXPECT_NE(run.output.find("it is a folder"), std::string::npos) << run.output;
}

// Every sample script, played from the build's copy next to the example themes and packages:
// one test a script, so they run side by side.
std::vector<std::string> SampleScripts() {
    std::vector<std::string> names;
    // With an error code a missing folder gives an empty list instead of an exception. That
    // matters because the list is built while the tests are being registered, outside any test
    // that could report it.
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(kExamples + "/host-scripts", ec))
        if (entry.path().extension() == ".jsonl") names.push_back(entry.path().stem().string());
    // Directory iteration has no defined order; sorting keeps the order of the tests stable.
    std::sort(names.begin(), names.end());
    return names;
}

class TheExampleScriptsPass : public ::testing::TestWithParam<std::string> {};

TEST_P(TheExampleScriptsPass, Plays) {
    // The list holds bare stems, so startup becomes startup.jsonl in the build folder. A script
    // that exists in the source but was not copied fails at the next check.
    const std::string copy = kBuildExamples + "/host-scripts/" + GetParam() + ".jsonl";
    ASSERT_TRUE(std::filesystem::exists(copy)) << copy << " (the build copies every sample script)";
    ScratchFolder out;
    auto run = RunCommand(kKinora + " host --script " + Quote(copy) + " --out " + Quote(out.File("shots")), true);
    EXPECT_EQ(run.exitCode, 0) << copy << "\n" << run.output;
}

INSTANTIATE_TEST_SUITE_P(Samples, TheExampleScriptsPass, ::testing::ValuesIn(SampleScripts()),
                         [](const ::testing::TestParamInfo<std::string>& param) {
                             // Test names may hold only letters, digits and underscores, so
                             // save-each-quality becomes save_each_quality. Names must also be
                             // unique, so two scripts that differ just in punctuation would clash.
                             std::string name = param.param;
                             // The cast to unsigned char is needed because isalnum is undefined
                             // for negative values, which a plain char can hold.
                             for (char& c : name)
                                 if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                             return name;
                         });

// An empty or shortened list would simply create fewer parameterised tests, so these five names
// are asked for explicitly.
TEST(HostCommand, TheExampleFolderHoldsTheSampleSessions) {
    const std::vector<std::string> scripts = SampleScripts();
    for (const char* session : {"startup", "effects", "save-each-quality", "leave", "screens"})
        EXPECT_NE(std::find(scripts.begin(), scripts.end(), session), scripts.end()) << session;
}

// A script starts where the host starts, in the start scene, and can look at the screen.
TEST(HostCommand, ScriptsStartInTheStartSceneAndTakePictures) {
    ScratchFolder dir;
    // Snapshot paths are taken relative to the --out folder, so shots/start.png ends up as
    // out/shots/start.png.
    std::string script = WriteScript(dir, "start.jsonl", R"(
{"frames": 1}
{"expect": {"call": "splashLoaded", "args": [{"activity": 1}, "true"]}}
{"expect": {"object": "SplashCanvas/logo", "active": true}}
{"expect": {"object": "SplashCanvas/previewLoader", "active": false}}
{"snapshot": {"file": "shots/start.png"}}
{"snapshot": {"file": "shots/start-screen.png", "overlays": true}}
)");
    auto run = RunCommand(kKinora + " host --script " + Quote(script) + " --out " + Quote(dir.File("out")), true);
    EXPECT_EQ(run.exitCode, 0) << run.output;
    for (const char* name : {"out/shots/start.png", "out/shots/start-screen.png"}) {
        // Decoding the file shows that it holds a complete picture and not merely that it exists.
        // No size was asked for, so 720 by 1280 is the default screen.
        const kn::DecodeResult png = kn::ImageDecoder::DecodeFile(dir.File(name));
        ASSERT_TRUE(png.Ok()) << name << ": " << png.error;
        EXPECT_EQ(png.image.width, 720) << name;
        EXPECT_EQ(png.image.height, 1280) << name;
    }
}

TEST(HostCommand, PreferencesSetBeforeTheStartAreWhatTheSceneFinds) {
    ScratchFolder dir;
    // Both scripts share this body, and its leading line break puts the setPref step on a line of
    // its own. That step is the one difference between them, so the second run's failure shows
    // where the argument came from.
    const std::string body = R"(
{"frames": 1}
{"press": {"object": "PluginInterface", "handler": "BackToMainView"}}
{"wait": 1}
{"expect": {"call": "onBackSuccess", "args": [{"activity": 1}, "fromPrefs"]}}
)";
    std::string with = WriteScript(dir, "with.jsonl", "{\"setPref\": {\"key\": \"screenFlag\", \"text\": \"fromPrefs\"}}" + body);
    std::string without = WriteScript(dir, "without.jsonl", body);
    auto run = RunCommand(kKinora + " host --scene Theme1 --script " + Quote(with), true);
    EXPECT_EQ(run.exitCode, 0) << run.output;
    run = RunCommand(kKinora + " host --scene Theme1 --script " + Quote(without), true);
    EXPECT_EQ(run.exitCode, 1) << "the flag came from the stored preference\n" << run.output;
}

// The project settings choose the build mode and the bridge class; the desktop host answers to
// its own class only, so settings naming another play a build whose bridge class is missing.
TEST(HostCommand, SettingsChooseTheBridgeClass) {
    ScratchFolder dir;
    std::string script = WriteScript(dir, "splash.jsonl", R"(
{"frames": 2}
{"expect": {"call": "splashLoaded", "count": 1}}
)");
    // Release mode takes pluginClassName and debug mode takes debugpluginClassName: the second row
    // passes although its pluginClassName names an absent class. An absent class in the chosen
    // mode loses the call and gives 1, while an unknown mode or malformed JSON gives 2.
    struct Case {
        std::string settings;
        int exitCode;
        std::string output;
    } cases[] = {
        {R"({"AppMode": "release", "pluginClassName": "com.brq.lumereel.corex.AndroidBridge"})", 0, "0 failed"},
        {R"({"AppMode": "debug", "pluginClassName": "com.example.Gone", "debugpluginClassName": "com.brq.lumereel.corex.AndroidBridge"})",
         0, "0 failed"},
        {R"({"AppMode": "release", "pluginClassName": "com.example.Gone"})", 1, "expected 1 call(s) of splashLoaded, saw 0"},
        {R"({"AppMode": "beta"})", 2, "AppMode"},
        {R"(not json)", 2, "cannot be read"},
    };
    for (const Case& c : cases) {
        // The same settings file is rewritten for each row, while the script stays unchanged.
        const std::string settings = dir.File("settings.json");
        std::ofstream(settings) << c.settings;
        auto run = RunCommand(kKinora + " host --script " + Quote(script) + " --settings " + Quote(settings), true);
        EXPECT_EQ(run.exitCode, c.exitCode) << c.settings << "\n" << run.output;
        EXPECT_NE(run.output.find(c.output), std::string::npos) << c.settings << "\n" << run.output;
    }

    // The missing class is reported the system's way and the start scene goes on.
    std::ofstream(dir.File("settings.json")) << R"({"AppMode": "release", "pluginClassName": "com.example.Gone"})";
    // Both expectations must hold for status 0: the log reports the missing bridge, and the logo
    // is still active after two frames.
    std::string missing = WriteScript(dir, "missing.jsonl", R"(
{"frames": 2}
{"expect": {"logPrefix": "ABC: wrong"}}
{"expect": {"object": "SplashCanvas/logo", "active": true}}
)");
    auto run = RunCommand(kKinora + " host --script " + Quote(missing) + " --settings " + Quote(dir.File("settings.json")), true);
    EXPECT_EQ(run.exitCode, 0) << run.output;
    // A settings path that does not exist ends the run with 2, unlike a readable file that names a
    // missing class.
    run = RunCommand(kKinora + " host --script " + Quote(missing) + " --settings " + Quote(dir.File("nowhere.json")), true);
    EXPECT_EQ(run.exitCode, 2) << run.output;
    EXPECT_NE(run.output.find("cannot read the settings"), std::string::npos) << run.output;
}

}  // namespace
