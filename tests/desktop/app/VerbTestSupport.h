#pragma once
// Small themes for the verbs' end-to-end tests: tiny pictures and short music made with the
// ffmpeg tool in a scratch folder, and the built `kinora` run on them as a user runs it.
#include <nlohmann/json.hpp>

#include <string>

#include "tests/desktop/media/MediaTestSupport.h"

namespace kinora::desktop::test {

class ThemeFolder {
public:
    ScratchFolder dir;

    // A 32 x 32 PNG of one colour ("red", "0x336699").
    std::string Picture(const std::string& name, const std::string& colour = "red") const;
    // A mono tone of `seconds` at 44.1 kHz (WAV, or MP3 / M4A by the name's extension).
    std::string Music(const std::string& name, double seconds) const;
    // Writes `theme` as `name` and returns its path.
    std::string Theme(const nlohmann::ordered_json& theme, const std::string& name = "theme.json") const;
    // A theme of `pictures` pictures with a caption each and `music`.
    nlohmann::ordered_json Simple(int pictures, const std::string& music) const;
    std::string File(const std::string& name) const { return dir.File(name); }
};

// The sample theme with its pictures and music, made by the examples' generator into `folder`
// (`folder`/sample-theme.json), as a user makes it; the generator's output on failure.
CommandResult MakeSampleTheme(const std::string& folder);

// `kinora ARGS` with standard error merged into the output.
CommandResult Kinora(const std::string& args);

}  // namespace kinora::desktop::test
