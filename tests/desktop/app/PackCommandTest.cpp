// `kinora pack` as a theme designer runs it.
#include "tests/desktop/media/MediaTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace kinora::desktop {
namespace {

// The tests start the executable through the shell and check its exit code, its messages and
// whether an archive appears. They cover a round trip, in which the archive just packed is read
// back with --list, then a source folder with mistakes, and last a file that is no archive.
const std::string kKinora = KINORA_EXECUTABLE;

TEST(PackCommand, PacksASampleFolderAndListsWhatItHolds) {
    test::ScratchFolder folder;
    const std::string source = std::string(KINORA_SOURCE_ROOT) + "/assets/packages/frames";
    const std::string out = folder.File("frames.zip");
    test::CommandResult packed =
        test::RunCommand(test::Quote(kKinora) + " pack " + test::Quote(source) + " -o " + test::Quote(out) + " 2>&1");
    EXPECT_EQ(packed.exitCode, 0) << packed.output;
    EXPECT_NE(packed.output.find("frame package, 2 templates"), std::string::npos) << packed.output;
    test::CommandResult listed = test::RunCommand(test::Quote(kKinora) + " pack --list " + test::Quote(out));
    EXPECT_EQ(listed.exitCode, 0);
    for (const char* expected : {"frame package, format version 1", "template FrameEffects  (templates/FrameEffects.json)",
                                 "picture floralcorner", "polaroid", "[RectTransform, UiImage]"})
        EXPECT_NE(listed.output.find(expected), std::string::npos) << expected << "\n" << listed.output;
}

// Both mistakes sit in one component of otherwise valid JSON: a sprite with no picture behind it
// and a field name the type does not have. Stopping at the first would not give "2 problems".
TEST(PackCommand, ListsEveryProblemWritesNothingAndFails) {
    test::ScratchFolder folder;
    const std::filesystem::path src = folder.File("src");
    std::filesystem::create_directories(src / "templates");
    std::ofstream(src / "package.json") << R"({"kind": "frame"})";
    std::ofstream(src / "templates" / "FrameEffects.json")
        << R"({"name": "FrameEffects", "children": [{"name": "gold", "components": [
              {"type": "UiImage", "sprite": "goldleaf", "colour": "#FFD700"}]}]})";
    const std::string out = folder.File("frames.zip");
    test::CommandResult r =
        test::RunCommand(test::Quote(kKinora) + " pack " + test::Quote(src.string()) + " -o " + test::Quote(out) + " 2>&1");
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.output.find("2 problems"), std::string::npos) << r.output;
    // The object is named by its path from the template's root, so gold under FrameEffects reads
    // 'FrameEffects/gold'.
    EXPECT_NE(r.output.find("FrameEffects.json: object 'FrameEffects/gold', UiImage.sprite: no picture named 'goldleaf'"),
              std::string::npos)
        << r.output;
    EXPECT_NE(r.output.find("UiImage.colour: unknown field"), std::string::npos) << r.output;
    // The exit code alone would not reveal an archive left behind by the failed run.
    EXPECT_FALSE(std::filesystem::exists(out));
}

// The file exists and can be read, so the failure comes from its content, not from a wrong path.
TEST(PackCommand, ADamagedPackageCannotBeListed) {
    test::ScratchFolder folder;
    std::ofstream(folder.File("bad.zip")) << "not a zip at all";
    test::CommandResult r = test::RunCommand(test::Quote(kKinora) + " pack --list " + test::Quote(folder.File("bad.zip")) + " 2>&1");
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.output.find("cannot be opened: not a package file"), std::string::npos) << r.output;
}

}  // namespace
}  // namespace kinora::desktop
