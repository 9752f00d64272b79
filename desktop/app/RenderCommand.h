#pragma once
// `kinora render THEME.json -o OUT.mp4`: the main job. Acts as the host application around the
// headless system: hands the theme to the theme scene, lets its images load, starts the
// recording of the music's length (at most 30 s), encodes every captured frame to H.264, merges
// the video with the music (AAC) into OUT.mp4, and shows the progress as it goes.
//
// For now the theme goes straight to the slideshow and the recorder, since the theme loading
// sequence, the effects and the save screen are not part of the system yet.
#include <iosfwd>
#include <string>

namespace CLI {
class App;
}

namespace kinora::desktop {

struct RenderOptions {
    std::string theme;
    std::string output;
    double maxLength = -1.0;  // > 0: record at most this many seconds of the music
};

int RunRender(const RenderOptions& options, std::ostream& out, std::ostream& err);
void RegisterRenderCommand(CLI::App& app);

}  // namespace kinora::desktop
