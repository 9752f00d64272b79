#pragma once
// `kinora preview THEME.json`: the system in a window at phone proportions, on the real-time
// clock, with its music through the sound card, the mouse as the touch screen, Escape as the
// device's back key and the desktop answering as the host application (PreviewHost).
#include <iosfwd>
#include <string>
#include <vector>

namespace CLI {
class App;
}

namespace kinora::desktop {

struct PreviewOptions {
    std::string theme;
    std::vector<std::string> images;  // the image picker's answer
    std::vector<std::string> music;   // the music picker's answers, in turn
    std::vector<std::string> videos;  // the video picker's answers, in turn
    std::string catalogue;            // effect catalogue (JSON) handed over before the theme;
                                      // empty: the examples' catalogue
    std::string prefs;                // preference store to keep (default: one for this run)
    int height = 0;                   // the window's height; 0: fit the desktop
    bool fps = false;                 // frame times in the window's title, a summary at the end
    bool trace = false;               // host calls and screen changes on standard output
};

int RunPreview(const PreviewOptions& options, std::ostream& out, std::ostream& err);
void RegisterPreviewCommand(CLI::App& app);

}  // namespace kinora::desktop
