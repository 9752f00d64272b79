#include "system/scenes/Scenes.h"

#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/media/audio/AudioPlayer.h"
#include "engine/ui/Camera.h"
#include "system/audio/AudioLevelMeter.h"
#include "system/audio/MuteUnmuteButton.h"
#include "system/audio/SoundManager.h"
#include "system/host/AudioConfigData.h"
#include "system/host/PluginInterface.h"
#include "system/packages/SystemComponentTypes.h"
#include "system/recording/VideoManager.h"
#include "system/effects/FilterSelectionUI.h"
#include "system/packages/ThemeAnimationController.h"
#include "system/scenes/StartScene.h"
#include "system/scenes/Theme1Effects.h"
#include "system/scenes/Theme1Filters.h"
#include "system/scenes/Theme1Packages.h"
#include "system/scenes/Theme1Screens.h"
#include "system/scenes/Theme1Slideshow.h"
#include "system/scenes/Theme1TransitionStrip.h"
#include "system/scenes/Theme1Video.h"
#include "system/views/VideoPlayerAPI.h"
#include "system/views/ViewAniamtionUI.h"

namespace kinora {

namespace {
// The authored audio tuning, shared by every reader (the sliders change it while running).
AudioConfigData gAudioConfig;
}  // namespace

void RegisterScenes(kn::Engine& engine, const ProjectSettingsData& settings) {
    engine.RegisterScene(kStartSceneName, [settings](kn::Scene& scene) { BuildStartScene(scene, settings); });
    // Effect packages' templates may hold the system's components.
    RegisterSystemComponentTypes();
    engine.RegisterScene(kThemeSceneName, [settings](kn::Scene& scene) {
        scene.CreateObject("PluginInterface")->AddComponent<PluginInterface>(settings);
        auto* screen = scene.CreateObject("ViewAniamtionUI")->AddComponent<ViewAniamtionUI>();
        screen->audioConfigData = &gAudioConfig;

        kn::GameObject* sound = scene.CreateObject("SoundManager");
        auto* music = sound->AddComponent<kn::AudioPlayer>();
        // The theme's music goes on as long as the slideshow does; the recording stops by the
        // music's length from the host, not by the player, and a video background repeats the
        // music with its own passes (the player does not loop then).
        music->SetLoop(true);
        auto* manager = sound->AddComponent<SoundManager>();
        manager->audioSourceBackground = music;
        manager->audioConfigData = &gAudioConfig;
        // The editing screen's sliders write this same record; the meters read it from there.
        AudioLevelMeter::editingScreenAudioConfig = &gAudioConfig;
        // The speaker button keeps the host's volume flag ("tikvol") from the start scene on.
        scene.CreateObject("MuteUnmuteButton")->AddComponent<MuteUnmuteButton>();

        Theme1Slideshow slideshow = BuildTheme1Slideshow(scene);
        VideoPlayerAPI* video = BuildTheme1Video(scene, slideshow);
        screen->videoPlayerObject = video->videoPlayerObject;
        Theme1Effects effects = BuildTheme1Effects(scene, slideshow);
        BuildTheme1Packages(scene, settings, effects);
        Theme1Filters filters = BuildTheme1Filters(scene, slideshow);
        effects.theme->filterSelectionUI = filters.panel;
        // The views, the editing screen's controls and the overlay, around the panels above.
        Theme1Screens screens = BuildTheme1Screens(scene, screen, slideshow, effects, filters);
        BuildTheme1TransitionStrip(scene, slideshow, screens.transitionStripParent, screens.editingLayer->gameObject());
        // The recorder sits on the camera whose image it hands to the host.
        slideshow.camera->gameObject()->AddComponent<VideoManager>(settings);
    });
}

}  // namespace kinora
