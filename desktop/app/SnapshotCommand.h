#pragma once
// `kinora snapshot THEME.json --at 0,1.5,3 -o DIR`: the session `kinora render` plays (start
// scene, catalogue, theme, save, confirm), headless on the fixed 60 fps clock, with the frames
// the system hands over read back instead of encoded: the picture at t is the recorded frame the
// video shows at t seconds from its start, written as DIR/snapshot-<time>.png at the size the
// system draws (720 x 1280) unless --size scales it.
//
// Relative paths in the theme (image urls, audiopath) are taken from the theme file's folder.
// The music's length, which paces the slideshow, is what "getDuration" would answer for the
// theme's audiopath; --music-length gives it instead. The system runs with a preference store
// of its own, so the user's preferences stay untouched.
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
    std::string catalogue;      // empty: the examples' catalogue
};

// 0 on success (the written files are listed on `out`), 1 with a message on `err`.
int RunSnapshot(const SnapshotOptions& options, std::ostream& out, std::ostream& err);

// RGBA PNG through libpng; false with the reason in `error`.
bool WritePng(const std::string& path, const kn::Image& image, std::string* error);

void RegisterSnapshotCommand(CLI::App& app);

}  // namespace kinora::desktop
