#include "desktop/preview/VideoSaveName.h"

#include <gtest/gtest.h>

#include <fstream>

#include "tests/desktop/media/MediaTestSupport.h"

namespace kinora::desktop {
namespace {

namespace fs = std::filesystem;

TEST(VideoSaveNameTest, SavesNextToTheThemeUnderTheFirstFreeNumberedName) {
    test::ScratchFolder dir;
    const fs::path theme = dir.File("party.json");
    std::string why;
    EXPECT_EQ(NextVideoSaveName(theme, why), fs::path(dir.File("party.mp4")));
    std::ofstream(dir.File("party.mp4")) << "x";
    EXPECT_EQ(NextVideoSaveName(theme, why), fs::path(dir.File("party-2.mp4")));
    std::ofstream(dir.File("party-2.mp4")) << "x";
    // A dangling link is taken too: writing through it would make its target.
    fs::create_symlink(dir.File("elsewhere.mp4"), dir.File("party-3.mp4"));
    EXPECT_EQ(NextVideoSaveName(theme, why), fs::path(dir.File("party-4.mp4")));
}

TEST(VideoSaveNameTest, AFolderThatCannotBeWrittenIsSaidAndNoNameIsGiven) {
    test::ScratchFolder dir;
    std::string why;
    // A theme whose folder has gone since it was opened.
    EXPECT_TRUE(NextVideoSaveName(fs::path(dir.File("gone")) / "t.json", why).empty());
    EXPECT_NE(why.find("cannot be written"), std::string::npos) << why;
}

}  // namespace
}  // namespace kinora::desktop
