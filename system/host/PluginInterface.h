#pragma once
// The theme scene's controller on the host side: it holds the current theme description, the
// catalogue and the theme id, and is the system's one way of asking the host application for
// something (pickers, screens, effect reports, durations, the merge). Single instance, reached
// through `instance`.
//
// Every host call is guarded: a failure is reported the way its operation prescribes (see
// HostCalls) and the rest of that operation is skipped; nothing is thrown to the caller.
// Main thread only.
#include "engine/bridge/ActivityObject.h"
#include "engine/bridge/BridgeClassHandle.h"
#include "engine/routine/RoutineSlot.h"
#include "engine/scene/Component.h"
#include "engine/scene/RuntimeState.h"
#include "system/host/PluginResponse.h"
#include "system/host/ProjectSettingsData.h"
#include "system/host/TextData.h"
#include "system/host/ThemeConfig.h"

#include <optional>
#include <string>

namespace kinora {

class PluginInterface : public kn::ComponentBase<PluginInterface> {
public:
    // The bridge class used until the project settings name one.
    static constexpr const char* kDefaultPluginClass = "com.brq.lumereel.corex.AndroidBridge";

    PluginInterface() = default;
    explicit PluginInterface(ProjectSettingsData settings) : projectSetting(std::move(settings)) {}

    std::string TypeName() const override { return "PluginInterface"; }

    // Set when the object is created; reads empty once it is destroyed.
    static inline kn::Ref<PluginInterface> instance;

    PluginResponse pluginResponse;
    std::string themeID;  // empty until a theme load completes
    // Replaced when the object is created: pluginClassName in release, debugpluginClassName in
    // debug mode, as the settings hold it (an empty name makes every host call fail, reported).
    std::string corexPluginClass = kDefaultPluginClass;
    ProjectSettingsData projectSetting;
    std::optional<kinora::ThemeConfig> themeConfig;
    // The debug sample routine's catalogue and theme description (JSON). Authored: when the
    // object is created in a debug build, they are read from the debug samples folder unless
    // the scene gave them already.
    std::string str;
    std::string plugindata;
    bool isVideoSelected = false;

    // The host's screen flag, returned with "onBackSuccess". Set by the screen-flag and back
    // messages and read from "screenFlag" when the theme scene starts.
    const std::string& BackKeyFlag() const { return backKeyFlag; }
    void SetBackKeyFlag(std::string flag) { backKeyFlag = std::move(flag); }

    // Messages from the host (delivered between frames to this object's name).
    // "ThemeConfig": the effect catalogue; stored under "themeconfig", then read as `themeConfig`.
    void ThemeConfig(const std::string& text);
    // "OnScreenFlag": the host's screen flag, sent back with "onBackSuccess".
    void OnScreenFlag(const std::string& flag);
    // "OnBackTheme": the device's back key in the host; the flag is kept, then the views decide
    // what the key closes.
    void OnBackTheme(const std::string& flag);
    // "OnVideoComplete": the host finished the recorded video at `path`; stored under
    // "videoPath", then the host is asked to merge it with the music.
    void OnAudioSelectionDone(const std::string& data);
    void OnVideoComplete(const std::string& path);
    // "OnMergeComplete": the merged video is ready (the text is not read). Garbage collection
    // comes back on, the music and its video-following loop stop, every effect goes back to
    // none and the editing screen ends the save (the overlay's final display).
    void OnMergeComplete(const std::string& text);
    // "OnSaveRemove": the host cancelled the save in progress.
    void OnSaveRemove(const std::string& text);

    // A short notice to the user; not a bridge call, so it cannot fail.
    static void ShowToast(const std::string& text);

    // Host operations, in the order the host lists them.
    //
    // "selectImages" with the slideshow's image size and the editing screen's text set (the
    // empty text while isVideoSelected is set).
    void SelectImages(int maxLength);
    void AudioSelection();                    // "selectAudio"; failure: toast
    void OnSelectVideo();                     // "selectVideo"
    void SetText(const std::string& text);     // "navigateToTextScreen"; text: the text set as JSON
    void MergeAudioVideo();                   // "mergeAudioVideo"; failure: toast
    // "getDuration": the media file's length in seconds as the host writes it, or no value when
    // the call failed (a toast tells the user) or the host returned nothing.
    std::optional<std::string> GetAudioDelay(const std::string& path);
    void MuteUnMuteSystemSound();             // "setSoundMuteUnMute"; failure: toast
    void OnParticleLog(const std::string& name);      // "onParticle"
    void OnEffectLog(const std::string& effectName);  // "onEffect"
    void OnFrameLog(const std::string& name);         // "onFrame"
    // "saveTheme". Each text is what the filter, particle and frame managers report for their
    // selected effect ("none" when there is none); passed in until those managers exist.
    void SaveThemeLog(const std::string& currentFilter, const std::string& currentParticle,
                      const std::string& currentFrame);
    // "manageFavouriteUnFavourite"; the flag goes as "True" or "False".
    void SetUnSetFavTheme(const std::string& text, bool isFav);
    void NavigateToHomeScreen();                          // "onBackCallHome"
    void NavigateToAllThemes(const std::string& themeName);  // "navigateToAllThemes"
    void OnBackSuccess();                                 // "onBackSuccess" with the back-key flag
    void selectedResolution(const std::string& data);     // "360*640", "480*854" or "1080*1920"

    // Theme loading. ThemeUIInit stops a load in progress and starts LoadTheme, which reads the
    // description stored under "response", reloads the packages it marks, starts its effects and
    // fills the slideshow (or starts its video) and the music. LoadThemeScene stores a new
    // description first. BackToMainView stops and resets the theme and, 0.5 s later, hands
    // back to the host ("onBackSuccess"), once however often it is pressed meanwhile.
    void ThemeUIInit();
    void LoadThemeScene(const std::string& assetPath);
    void BackToMainView();
    // True while the theme loading sequence (or, in debug builds, the debug sample routine) runs.
    bool IsLoading() const { return loadingRoutine_.IsRunning(); }

    // More messages from the host.
    void OnAssetDownload(const std::string& assetPath);
    void OnLocalCreate(const std::string& assetPath);
    void OnImageSelectionDone(const std::string& data);
    void OnVideoSelected(const std::string& text);
    // A flag: true switches the sound off. Ignored while a recording runs.
    void OnUserVolume(const std::string& text);
    void OnTextChangeData(const std::string& text);

    // The handle and activity the recorder's capture calls (HostCalls) go through.
    const kn::BridgeClassHandle& BridgeHandle() const { return pluginClass; }
    kn::ActivityObject Activity() const { return activity; }

protected:
    void Awake() override;
    // The theme scene's start: the screen flag, 60 frames a second, the stored catalogue, and
    // in release builds the theme load.
    void Start() override;

private:
    struct Stage;
    kn::Routine LoadTheme();
    // `debugLog`: the debug routine's extra line before the equalizer package is unloaded.
    kn::Routine RunStage(Stage stage, const std::string* path, bool debugLog = false);
    Stage StageOf(int kind);
    kn::Routine BackToMenu();
    // Debug builds: loads the sample catalogue and description, their particle and equalizer
    // packages from the data folder, and starts the theme as a local one.
    kn::Routine DebugData();

    kn::RoutineSlot loadingRoutine_;
    kn::RoutineSlot backtoMenu_;
    kn::WaitForSeconds backtoMenuDelay_{0.5};
    kn::RuntimeState<bool> hasDescription_;  // a description was read by an earlier load
    kn::BridgeClassHandle pluginClass;
    kn::ActivityObject activity;
    std::string backKeyFlag;
};

}  // namespace kinora
