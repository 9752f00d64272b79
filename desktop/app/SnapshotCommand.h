#pragma once
// `kinora snapshot THEME.json --at 0,1.5,3 -o DIR`: plays a theme's slideshow headless on the
// fixed 60 fps clock and writes the camera image at each of the given times (seconds from the
// start of loading) as DIR/snapshot-<time>.png, 720 x 1280 unless --size says otherwise.
//
// Relative paths in the theme (image urls, audiopath) are taken from the theme file's folder.
// The music's length, which paces the slideshow, is what "getDuration" would answer for the
// theme's audiopath; --music-length gives it instead. The system runs as `kinora render` runs
// it, with a preference store of its own, so the user's preferences stay untouched.
#include <iosfwd>
#include <string>
#include <vector>

#include "engine/render/Image.h"

namespace CLI {
class App;
}

namespace kinora::desktop {

struct SnapshotOptions {
    std::string themePath;
    std::vector<std::string> times;  // as written, e.g. "1.5"; used in the file names too
    std::string outputFolder;
    int width = 720;
    int height = 1280;
    double musicLength = -1.0;  // < 0: ask the theme's audio file
};

// 0 on success (the written files are listed on `out`), 1 with a message on `err`.
int RunSnapshot(const SnapshotOptions& options, std::ostream& out, std::ostream& err);

// RGBA PNG through libpng; false with the reason in `error`.
bool WritePng(const std::string& path, const kn::Image& image, std::string* error);

void RegisterSnapshotCommand(CLI::App& app);

}  // namespace kinora::desktop
