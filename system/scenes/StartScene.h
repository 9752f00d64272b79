#pragma once
// The start scene the host opens first: the logo on a dark background, a loading line shown
// while the theme scene loads, and the host's receiver. The receiver's object is named
// "PluginInterface" like the theme scene's, so the host addresses one name whichever scene is up.
#include "system/host/ProjectSettingsData.h"

namespace kn {
class Scene;
}

namespace kinora {

class SplashManager;

SplashManager* BuildStartScene(kn::Scene& scene, const ProjectSettingsData& settings);

}  // namespace kinora
