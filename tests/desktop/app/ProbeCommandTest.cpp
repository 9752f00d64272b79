// Runs the built `kinora` executable, as a user or a script would.
#include "tests/desktop/media/MediaTestSupport.h"

#include <gtest/gtest.h>

#include <fstream>

namespace kinora::desktop {
namespace {

// The tests hold the command to what a script relies on: a bare number on standard output when it
// succeeds, and a nonzero exit code with the message on standard error when it does not.
const std::string kKinora = KINORA_EXECUTABLE;

TEST(ProbeCommand, PrintsTheDurationAsGetDurationAnswers) {
    test::ScratchFolder folder;
    test::MakeTone(folder.File("tone.wav"), 12.5, 44100, 1);
    test::CommandResult r = test::RunCommand(test::Quote(kKinora) + " probe " + test::Quote(folder.File("tone.wav")));
    EXPECT_EQ(r.exitCode, 0);
    // The whole output is compared, so a unit, a padded 12.500 or an extra line would fail.
    EXPECT_EQ(r.output, "12.5\n");
}

TEST(ProbeCommand, FailsWithAClearMessage) {
    test::ScratchFolder folder;
    std::ofstream(folder.File("notes.txt")) << "hello";
    for (const std::string& path : {folder.File("missing.mp3"), folder.File("notes.txt")}) {
        test::CommandResult out = test::RunCommand(test::Quote(kKinora) + " probe " + test::Quote(path) + " 2>/dev/null");
        EXPECT_NE(out.exitCode, 0);
        EXPECT_EQ(out.output, "") << "nothing on standard output on failure";
        // Redirections apply left to right: standard error takes the captured output first, then
        // standard output is discarded. Swapped, both would be lost.
        test::CommandResult err = test::RunCommand(test::Quote(kKinora) + " probe " + test::Quote(path) + " 2>&1 >/dev/null");
        EXPECT_NE(err.output.find("kinora probe: "), std::string::npos) << err.output;
        EXPECT_NE(err.output.find(path), std::string::npos) << err.output;
    }
}

TEST(ProbeCommand, NeedsAFile) {
    test::CommandResult r = test::RunCommand(test::Quote(kKinora) + " probe", true);
    EXPECT_NE(r.exitCode, 0);
    EXPECT_NE(r.output.find("FILE"), std::string::npos) << r.output;
}

}  // namespace
}  // namespace kinora::desktop
