#pragma once
// The start scene's controller. Shows the logo, tells the host the engine side is up
// ("splashLoaded"), keeps what the host sends before a theme in the preference store (the
// catalogue, the screen flag, the volume flag) and, on the first theme message, stores the
// description under "response" and replaces the start scene with "Theme1", whose
// PluginInterface picks everything up from the store when it starts.
#include <string>

#include "engine/bridge/ActivityObject.h"
#include "engine/bridge/BridgeClassHandle.h"
#include "engine/routine/RoutineSlot.h"
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"
#include "engine/scene/RuntimeState.h"
#include "engine/ui/Graphic.h"
#include "system/host/ProjectSettingsData.h"

namespace kinora {

class SplashManager : public kn::ComponentBase<SplashManager> {
public:
    SplashManager() = default;
    explicit SplashManager(ProjectSettingsData settings) : projectSetting(std::move(settings)) {}
    std::string TypeName() const override { return "SplashManager"; }

    static inline kn::Ref<SplashManager> instance;

    std::string corexPluginClass;
    kn::Ref<kn::GameObject> previewLoader;
    kn::Ref<kn::GameObject> logo;
    kn::Ref<kn::CanvasGroup> logoCanvasGroup;
    ProjectSettingsData projectSetting;
    double logoFadeSeconds = 0.5;

    // Messages from the host.
    void OnAssetDownload(const std::string& assetPath);
    void OnLocalCreate(const std::string& assetPath);
    void ThemeConfig(const std::string& str);
    void OnUserVolume(const std::string& text);
    void OnScreenFlag(const std::string& flag);
    void OnAppDefault(const std::string& data);

    void LoadThemeScene(const std::string& assetPath);

protected:
    void Awake() override;
    void Start() override;

private:
    kn::Routine FadeLogo();
    kn::Routine LoadScene();

    kn::RuntimeState<kn::ActivityObject> activity_;
    kn::RuntimeState<kn::BridgeClassHandle> pluginClass_;
    kn::RoutineSlot fade_;
    kn::RoutineSlot sceneRoutine_;
};

}  // namespace kinora
