#pragma once
// What the user sees of the system's screens, in words, for the preview's trace: the scene,
// the theme (loading, loaded), the view stack (bottom first), the transition editor, the open effect panels, the slide
// menu and the loading overlay with its heading and percentage. Changes() compares with the
// last look and returns one line per thing that changed, e.g.
//   views: ViewAnimation > ViewExit
//   panel: FrameSelectionUI open
//   overlay: shown "saving video" 42 %
// Main thread, between frames.
#include <map>
#include <string>
#include <vector>

namespace kn {
class Engine;
}

namespace kinora::desktop {

class ScreenProbe;

class ScreenWatch {
public:
    // Everything as it is now, one entry a thing (stable keys, readable values).
    static std::map<std::string, std::string> Look(kn::Engine& engine, ScreenProbe& probe);

    std::vector<std::string> Changes(kn::Engine& engine, ScreenProbe& probe);

private:
    std::map<std::string, std::string> last_;
};

}  // namespace kinora::desktop
