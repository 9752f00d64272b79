#pragma once
// `kinora render THEME.json -o OUT.mp4`: the main job. Acts as the host application around the
// headless system, as the phone app and its user do (HostSession): the start scene, the effect
// catalogue, the theme, its load, then the save button, the quality and the confirm. The system
// records the music's length (at most 30 s); the desktop host encodes every captured frame to
// H.264 at the chosen quality's size, merges the video with the music (AAC) into OUT.mp4 when
// the system asks, and answers "OnMergeComplete". The progress bar follows the overlay's
// percentage.
#include <iosfwd>
#include <optional>
#include <string>

#include "desktop/app/HostSession.h"

namespace CLI {
class App;
}

namespace kinora::desktop {

struct RenderOptions {
    std::string theme;
    std::string output;
    double maxLength = -1.0;  // > 0: record at most this many seconds of the music
    std::optional<Quality> quality;  // none: the quality view's own choice (high)
    std::string catalogue;           // empty: the examples' catalogue
};

int RunRender(const RenderOptions& options, std::ostream& out, std::ostream& err);
void RegisterRenderCommand(CLI::App& app);

}  // namespace kinora::desktop
