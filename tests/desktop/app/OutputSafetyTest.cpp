// The user's files are safe from `kinora render -o`: an output that is one of the job's inputs
// (also through links) is refused, an existing file is replaced only with -y (-n never), and an
// output that cannot be written fails at once. All before anything is recorded.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/desktop/app/VerbTestSupport.h"

namespace kinora::desktop::test {
namespace {

namespace fs = std::filesystem;

// The tests run the built command on a small theme and judge it by exit code, message text and the
// bytes left on disk. Contents supplies those bytes: it reads in binary, so a comparison is exact,
// and gives an empty string for a file that cannot be opened. Refusals are also timed, since a
// late one could still carry the right message.
std::string Contents(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(OutputSafety, AnInputOfTheJobIsNeverTheOutput) {
    ThemeFolder f;
    const std::string music = f.Music("music.wav", 0.5);
    const std::string theme = f.Theme(f.Simple(1, "music.wav"));
    fs::create_symlink(music, f.File("link.mp4"));
    // A hard link has no target path to resolve: both names are equal entries for one file, so
    // comparing resolved paths cannot match it to p0.png, only the file's identity can.
    fs::create_hard_link(f.File("p0.png"), f.File("hard.mp4"));
    const std::string before = Contents(music);
    for (const std::string& output : {music, f.File("p0.png"), theme, f.File("link.mp4"), f.File("hard.mp4"),
                                      f.File("sub/../music.wav")}) {
        const auto started = std::chrono::steady_clock::now();
        // With -y the mere existence of the output is no reason to refuse, so the refusal has to
        // come from the check against the inputs.
        const CommandResult r = Kinora("render " + Quote(theme) + " -o " + Quote(output) + " -y");
        EXPECT_EQ(r.exitCode, 1) << output << "\n" << r.output;
        EXPECT_NE(r.output.find("is one of the job's inputs"), std::string::npos) << r.output;
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(20)) << "refused before recording";
    }
    EXPECT_EQ(Contents(music), before);
    // The catalogue the host sends is an input too.
    std::ofstream(f.File("catalogue.json")) << R"({"frames": [{"key": "none"}]})";
    const CommandResult r = Kinora("render " + Quote(theme) + " --catalogue " + Quote(f.File("catalogue.json")) +
                                   " -o " + Quote(f.File("catalogue.json")) + " -y");
    EXPECT_EQ(r.exitCode, 1) << r.output;
    EXPECT_NE(r.output.find("is one of the job's inputs"), std::string::npos) << r.output;
    EXPECT_EQ(Contents(f.File("catalogue.json")), R"({"frames": [{"key": "none"}]})");
    // Writing a new file and renaming it over the link would leave the music's bytes intact but
    // turn the link into a regular file, which the comparison of contents would miss.
    EXPECT_TRUE(fs::is_symlink(f.File("link.mp4")));
}

// The runs share one output file and their order matters: the first two must leave the text in
// place, the third turns it into a video, and the last finds that video there.
TEST(OutputSafety, ExistingOutputsNeedYesAndNoneOverwrites) {
    ThemeFolder f;
    const std::string theme = f.Theme(f.Simple(1, f.Music("m.wav", 0.4)));
    const std::string out = f.File("out.mp4");
    std::ofstream(out) << "the user's older video";
    CommandResult r = Kinora("render " + Quote(theme) + " -o " + Quote(out));
    EXPECT_EQ(r.exitCode, 1) << r.output;
    EXPECT_NE(r.output.find("exists; give -y to replace it"), std::string::npos) << r.output;
    r = Kinora("render " + Quote(theme) + " -o " + Quote(out) + " -n");
    EXPECT_EQ(r.exitCode, 1) << r.output;
    EXPECT_NE(r.output.find("-n keeps it"), std::string::npos) << r.output;
    EXPECT_EQ(Contents(out), "the user's older video");
    r = Kinora("render " + Quote(theme) + " --quality low -o " + Quote(out) + " -y");
    ASSERT_EQ(r.exitCode, 0) << r.output;
    EXPECT_EQ(StreamOf(Probe(out), "video").value("codec_name", ""), "h264");
    // Exit code 2 sets contradictory options apart from a refused output, which gives 1.
    r = Kinora("render " + Quote(theme) + " -y -n -o " + Quote(out));
    EXPECT_EQ(r.exitCode, 2) << "-y and -n together\n" << r.output;
}

TEST(OutputSafety, UnwritableOutputsFailAtOnce) {
    ThemeFolder f;
    const std::string theme = f.Theme(f.Simple(1, f.Music("m.wav", 0.4)));
    fs::create_directories(f.File("folder"));
    // A regular file used as a parent folder makes creating that folder impossible.
    std::ofstream(f.File("file")) << "x";
    struct Case {
        std::string output;
        std::string says;
    } cases[] = {
        {"''", "no output file given"},
        {Quote(f.File("folder")), "is a folder, not a file"},
        {Quote(f.File("folder") + "/"), "is a folder, not a file"},
        {Quote(f.File("file") + "/out.mp4"), "cannot make the folder"},
        {"/proc/kinora-test.mp4", "cannot write in the folder /proc"},
    };
    for (const Case& c : cases) {
        const auto started = std::chrono::steady_clock::now();
        // The output goes in unquoted because the table already holds shell text: '' reaches the
        // program as an empty argument.
        const CommandResult r = Kinora("render " + Quote(theme) + " -o " + c.output);
        EXPECT_EQ(r.exitCode, 1) << c.output << "\n" << r.output;
        EXPECT_NE(r.output.find(c.says), std::string::npos) << c.output << "\n" << r.output;
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(20)) << "refused before recording";
    }
}

}  // namespace
}  // namespace kinora::desktop::test
