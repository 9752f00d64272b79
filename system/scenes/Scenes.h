#pragma once
// The scenes the system is made of, registered by name with the engine. The desktop host and
// the tests load them by name, as the host application does.
//
// "Start", the start scene: the logo and `SplashManager`, which hands the theme over to
// "Theme1", the theme scene: the host's receiver `PluginInterface` (messages from the host are
// addressed to that object's name), the editing screen's controller `ViewAniamtionUI` and the
// slideshow. Further parts of the scene join it as they are built.
#include "system/host/ProjectSettingsData.h"

namespace kn {
class Engine;
}

namespace kinora {

inline constexpr const char* kThemeSceneName = "Theme1";
// The scene the host opens first (its name is ours; only "Theme1" is fixed).
inline constexpr const char* kStartSceneName = "Start";

void RegisterScenes(kn::Engine& engine, const ProjectSettingsData& settings);

}  // namespace kinora
