/*
 * Builds throwaway themes from generated pictures and tones, and runs the kinora executable on
 * them. Simple makes the pictures and returns JSON, which a test may alter before Theme writes it
 * to the same folder; the picture names are relative, so the two belong together.
 */
#include "tests/desktop/app/VerbTestSupport.h"

#include <gtest/gtest.h>

#include <fstream>

namespace kinora::desktop::test {

std::string ThemeFolder::Picture(const std::string& name, const std::string& colour) const {
    const std::string path = dir.File(name);
    const CommandResult r = RunCommand("ffmpeg -v error -y -f lavfi -i " + Quote("color=c=" + colour + ":s=32x32") +
                                           " -frames:v 1 " + Quote(path),
                                       true);
    // EXPECT rather than ASSERT, which cannot be used in a function that returns a value; after a
    // failure the path still comes back, perhaps with no file there.
    EXPECT_EQ(r.exitCode, 0) << r.output;
    return path;
}

std::string ThemeFolder::Music(const std::string& name, double seconds) const {
    const std::string path = dir.File(name);
    MakeTone(path, seconds, 44100, 1);
    return path;
}

std::string ThemeFolder::Theme(const nlohmann::ordered_json& theme, const std::string& name) const {
    const std::string path = dir.File(name);
    // The temporary stream closes at the end of this statement, so the file is complete before its
    // path is handed out.
    std::ofstream(path) << theme.dump(2);
    return path;
}

// Music is stored as given and not created here: a full path from Music or a bare file name.
nlohmann::ordered_json ThemeFolder::Simple(int pictures, const std::string& music) const {
    nlohmann::ordered_json theme = {{"id", "t"}, {"audiopath", music}, {"imageList", nlohmann::ordered_json::array()}};
    static const char* const kColours[] = {"red", "blue", "green", "yellow"};
    for (int i = 0; i < pictures; ++i) {
        const std::string name = "p" + std::to_string(i) + ".png";
        // Colours repeat after four: picture 4 is red again, but in its own file, p4.png.
        Picture(name, kColours[i % 4]);
        theme["imageList"].push_back({{"url", name}, {"text", "Hello"}, {"x", "center"}, {"y", "top"},
                                      {"fontName", "exo"}, {"fontSize", "20"}, {"fontColor", "#FFFFFF"}});
    }
    return theme;
}

CommandResult MakeSampleTheme(const std::string& folder) {
    return RunCommand(Quote(std::string(KINORA_EXAMPLES) + "/make-sample-media.sh") + " " + Quote(folder), true);
}

CommandResult Kinora(const std::string& args) { return RunCommand(Quote(KINORA_EXECUTABLE) + " " + args, true); }

}  // namespace kinora::desktop::test
