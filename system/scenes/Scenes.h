#pragma once
// The scenes the system is made of, registered by name with the engine. The desktop host and
// the tests load them by name, as the host application does.
//
// "Theme1", the theme scene: the host's receiver `PluginInterface` (messages from the host are
// addressed to that object's name), the editing screen's controller `ViewAniamtionUI` and the
// slideshow. Further parts of the scene join it as they are built.
#include "system/host/ProjectSettingsData.h"

namespace kn {
class Engine;
}

namespace kinora {

inline constexpr const char* kThemeSceneName = "Theme1";

void RegisterScenes(kn::Engine& engine, const ProjectSettingsData& settings);

}  // namespace kinora
