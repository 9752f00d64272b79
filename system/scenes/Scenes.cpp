#include "system/scenes/Scenes.h"

#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"
#include "system/host/PluginInterface.h"
#include "system/scenes/Theme1Slideshow.h"
#include "system/views/ViewAniamtionUI.h"

namespace kinora {

void RegisterScenes(kn::Engine& engine, const ProjectSettingsData& settings) {
    engine.RegisterScene(kThemeSceneName, [settings](kn::Scene& scene) {
        scene.CreateObject("PluginInterface")->AddComponent<PluginInterface>(settings);
        scene.CreateObject("ViewAniamtionUI")->AddComponent<ViewAniamtionUI>();
        BuildTheme1Slideshow(scene);
    });
}

}  // namespace kinora
