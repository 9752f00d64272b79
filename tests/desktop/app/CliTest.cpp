// The `kinora` command's own behaviour on every verb: exit statuses (0 success, 1 the job failed,
// 2 bad usage), unknown verbs named, --version, -v / -q, and messages that say why.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/desktop/app/VerbTestSupport.h"

namespace kinora::desktop::test {
namespace {

// Runs the command with chosen argument strings and judges it by its exit status and by fragments
// of its printed text. Two tests walk tables of bad or failing command lines, one crosses three
// verbs with the four verbosity flags, and one plays the same host script with and without -v to
// compare the logs. Inputs are written to a fresh scratch folder in each test, so no test depends
// on another. The counting helper resumes one character after each match, so overlapping matches
// count too; an empty part would match at every position.
int Count(const std::string& text, const std::string& part) {
    int n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

TEST(Cli, UsageErrorsExitWithTwoAndNameTheVerb) {
    ThemeFolder f;
    const std::string theme = f.Theme(f.Simple(1, f.Music("m.wav", 0.5)));
    // Each row gives the arguments, the exact status and a fragment the output must contain.
    // Status 2 means the command line was refused, while probing the missing none.wav gives 1,
    // because its arguments are well formed and the job itself fails.
    struct Case {
        std::string args;
        int exit;
        std::string says;
    } cases[] = {
        {"", 2, "which verb?"},
        {"bogus", 2, "unknown verb 'bogus'"},
        {"render", 2, "kinora render: THEME is required"},
        {"render " + Quote(theme), 2, "kinora render: --output is required"},
        {"render " + Quote(theme) + " -o", 2, "kinora render: --output"},
        {"snapshot " + Quote(theme) + " --at 0 -o x --size big", 2, "--size wants WIDTHxHEIGHT"},
        {"snapshot " + Quote(theme) + " --at soon -o x", 2, "'soon' is not a time"},
        {"host", 2, "kinora host: --script is required"},
        {"probe", 2, "kinora probe: FILE is required"},
        {"check", 2, "kinora check: THEME is required"},
        {"check " + Quote(theme) + " --colour", 2, "kinora check: "},
        {"render " + Quote(theme) + " -o x.mp4 -v -q", 2, "excludes"},
        {"render " + Quote(theme) + " -o x.mp4 --quality huge", 2, "kinora render: --quality"},
        {"render " + Quote(theme) + " -o x.mp4 --catalogue " + Quote(f.File("none.json")), 2, "kinora render: --catalogue"},
        {"--version", 0, "kinora " KINORA_VERSION},
        {"render --help", 0, "Usage:"},
        {"probe " + Quote(f.File("none.wav")), 1, "kinora probe: "},
    };
    for (const Case& c : cases) {
        const CommandResult r = Kinora(c.args);
        EXPECT_EQ(r.exitCode, c.exit) << "kinora " << c.args << "\n" << r.output;
        EXPECT_NE(r.output.find(c.says), std::string::npos) << "kinora " << c.args << "\n" << r.output;
        // This sentence may not appear for any row, not even the empty command line, whose answer
        // has to be "which verb?".
        EXPECT_EQ(r.output.find("A subcommand is required"), std::string::npos) << r.output;
    }
}

TEST(Cli, EveryVerbTakesVerboseAndQuiet) {
    ThemeFolder f;
    const std::string music = f.Music("m.wav", 0.5);
    const std::string theme = f.Theme(f.Simple(1, music));
    std::ofstream(f.File("s.jsonl")) << "{\"frames\": 1}\n";
    // Each flag string begins with a space, so it can be appended directly: three verbs with four
    // flags make twelve runs that must succeed.
    for (const std::string& verb : {"probe " + Quote(music), "check " + Quote(theme), "host --script " + Quote(f.File("s.jsonl"))}) {
        for (const char* flag : {" -v", " -q", " --verbose", " --quiet"}) {
            const CommandResult r = Kinora(verb + flag);
            EXPECT_EQ(r.exitCode, 0) << verb << flag << "\n" << r.output;
        }
        const CommandResult quiet = Kinora(verb + " -q");
        // The output of probe is left out of the silence check; for check and host a successful
        // quiet run has to print nothing at all.
        if (verb.rfind("probe", 0) != 0) {
            EXPECT_EQ(quiet.output, "") << verb << " -q prints only errors";
        }
    }
}

// The system's own diagnostic lines are error lines by its rules; they belong to -v, once each.
TEST(Cli, TheSystemsLogShowsOnlyWithVerboseAndOnce) {
    ThemeFolder f;
    // Sending a catalogue makes the system log a line containing ABC THEME CONFIG, which the two
    // runs below look for.
    std::ofstream(f.File("s.jsonl"))
        << R"({"send": {"to": "PluginInterface", "method": "ThemeConfig", "argJson": {"frames": [{"key": "gold"}]}}})"
        << "\n{\"frames\": 2}\n";
    const std::string script = "host --script " + Quote(f.File("s.jsonl"));
    const CommandResult plain = Kinora(script);
    EXPECT_EQ(plain.exitCode, 0) << plain.output;
    EXPECT_EQ(plain.output.find("ABC THEME CONFIG"), std::string::npos) << plain.output;
    EXPECT_EQ(plain.output.find("[error]"), std::string::npos) << plain.output;
    const CommandResult verbose = Kinora(script + " -v");
    // An exact count catches both a line that is missing and one that is printed twice.
    EXPECT_EQ(Count(verbose.output, "ABC THEME CONFIG"), 1) << verbose.output;
}

TEST(Cli, ErrorsSayWhyAndNeverEchoRawBytes) {
    ThemeFolder f;
    // A folder with a .json name exists but cannot be read as a file, so it needs a different
    // message from a missing path.
    std::filesystem::create_directories(f.File("folder.json"));
    const std::string music = f.Music("m.wav", 0.5);
    std::ofstream(f.File("escape.json")) << R"({"audiopath": "m.wav", "imageList": [{"url": "\u001b[31mred.png"}]})";
    // This is valid JSON, so the refusal has to come from its content rather than its syntax.
    std::ofstream(f.File("list.json")) << R"([{"key": "none"}])";
    // Doubled backslashes in the expected texts stand for printed ones: the file name bytes 0xff
    // and 0x1b must come out as \xff\x1b. The closing bracket inside the red.png path belongs to
    // the message, not to the file name.
    struct Case {
        std::string args;
        std::string says;
    } cases[] = {
        {"render " + Quote(f.File("nope.json")) + " -o " + Quote(f.File("o.mp4")), "nope.json: no such file"},
        {"check " + Quote(f.File("folder.json")), "folder.json: is a folder"},
        {"check " + Quote(f.File("escape.json")), "imageList[0].url: no such file (" + f.File("\\x1b[31mred.png)")},
        {"check " + Quote(f.File("bytes\xff\x1b.json")), "bytes\\xff\\x1b.json: no such file"},
        {"snapshot " + Quote(f.Theme(f.Simple(1, music))) + " --at 0 --size 100000x100000 -o " + Quote(f.File("s")),
         "the size 100000x100000 is too large"},
        {"render " + Quote(f.Theme(f.Simple(1, music))) + " --catalogue " + Quote(f.File("list.json")) + " -o " +
             Quote(f.File("o.mp4")),
         "list.json: not an effect catalogue"},
    };
    for (const Case& c : cases) {
        const CommandResult r = Kinora(c.args);
        // Any failure status will do here, as the rows are about the wording of the message.
        EXPECT_NE(r.exitCode, 0) << c.args;
        EXPECT_NE(r.output.find(c.says), std::string::npos) << c.args << "\n" << r.output;
        EXPECT_EQ(r.output.find('\x1b'), std::string::npos) << "raw escape echoed: " << c.args;
        EXPECT_EQ(r.output.find('\xff'), std::string::npos) << "raw byte echoed: " << c.args;
        EXPECT_EQ(r.output.find("EGL"), std::string::npos) << r.output;
    }
}

}  // namespace
}  // namespace kinora::desktop::test
