/*
 * Carries messages between the theme scene and the host application in both directions. Awake
 * binds the bridge class and activity and registers the handlers for host messages; those handlers
 * store what arrives or pass it to whichever view, sound or recorder instance exists at the time.
 * The outgoing methods pack their arguments for HostCalls and rely on the handle and activity set
 * in Awake, so it has to run first. A save passes through both directions: the finished video's
 * path is stored, the merge request reads it back, and the host's completion message resets the
 * scene.
 */
#include "system/host/PluginInterface.h"

#include "system/recording/LoaderManager.h"
#include "system/views/MainSceneBackKeyHandler.h"

#include "system/audio/SoundManager.h"
#include "system/host/DebugSamples.h"
#include "system/packages/ThemeAnimationController.h"
#include "system/recording/VideoManager.h"
#include "system/slideshow/ThemeImageChange.h"
#include "system/views/VideoPlayerAPI.h"
#include "system/views/ViewAniamtionUI.h"

#include "engine/bridge/Bridge.h"
#include "engine/bridge/Toast.h"
#include "engine/log/Log.h"
#include "engine/media/audio/AudioPlayer.h"
#include "engine/scene/Engine.h"
#include "system/host/ConstantStrings.h"
#include "system/host/GamePlayerPrefs.h"
#include "system/host/HostCalls.h"

namespace kinora {
namespace {

// Flags travel to the host as this capitalised text, not as a boolean, so the exact spelling is
// part of the contract with the host.
std::string Flag(bool value) { return value ? "True" : "False"; }

// "soundState" reads true while the sound is switched off; a missing key reads as on.
std::string SoundOffFlag() { return Flag(GamePlayerPrefs::GetBool(ConstantStrings::SND_STATE, false)); }

// A key the store does not hold goes to the host as the empty text.
std::string StoredText(std::string_view key) { return GamePlayerPrefs::GetString(key).value_or(""); }

}  // namespace

// The class name is taken from the settings before the handle is built from it; changing
// corexPluginClass afterwards does not go through this step again.
void PluginInterface::Awake() {
    instance = this;
    corexPluginClass = projectSetting.BridgeClassName();
    pluginClass = kn::BridgeClassHandle(corexPluginClass);
    activity = kn::Bridge::CurrentActivity();
    if (projectSetting.AppMode == ProjectSettingsData::Mode::debug) {
        if (str.empty()) str = DebugSamples::Catalogue();
        if (plugindata.empty()) plugindata = DebugSamples::Theme();
    }
    // The quoted names are what the host addresses its messages to. A method can be renamed
    // freely, but its string has to stay in step with the host.
    RegisterMessage("ThemeConfig", [this](const std::string& text) { ThemeConfig(text); });
    RegisterMessage("OnScreenFlag", [this](const std::string& flag) { OnScreenFlag(flag); });
    RegisterMessage("OnBackTheme", [this](const std::string& flag) { OnBackTheme(flag); });
    RegisterMessage("OnAudioSelectionDone", [this](const std::string& data) { OnAudioSelectionDone(data); });
    // The home controls of the exit view, the text editor and the overlay's exit dialog.
    RegisterControlHandler("BackToMainView", [this] { BackToMainView(); });
    RegisterMessage("OnAssetDownload", [this](const std::string& a) { OnAssetDownload(a); });
    RegisterMessage("OnLocalCreate", [this](const std::string& a) { OnLocalCreate(a); });
    RegisterMessage("OnImageSelectionDone", [this](const std::string& a) { OnImageSelectionDone(a); });
    RegisterMessage("OnVideoSelected", [this](const std::string& a) { OnVideoSelected(a); });
    RegisterMessage("OnUserVolume", [this](const std::string& a) { OnUserVolume(a); });
    RegisterMessage("OnTextChangeData", [this](const std::string& a) { OnTextChangeData(a); });
    RegisterMessage("OnVideoComplete", [this](const std::string& path) { OnVideoComplete(path); });
    RegisterMessage("OnSaveRemove", [this](const std::string& text) { OnSaveRemove(text); });
    RegisterMessage("OnMergeComplete", [this](const std::string& text) { OnMergeComplete(text); });
    // This handler needs no state of this object: the progress text goes straight to the loader,
    // and is dropped when there is none.
    RegisterMessage("OnMergeProgress", [](const std::string& text) {
        if (LoaderManager* loader = LoaderManager::instance.get()) loader->SetPreviewLoader(text);
    });
}

// The chosen music goes to whatever is on screen: a video player that is shown takes it, otherwise
// the editing screen does. With neither present the choice is dropped.
void PluginInterface::OnAudioSelectionDone(const std::string& data) {
    VideoPlayerAPI* video = VideoPlayerAPI::instance.get();
    if (video == nullptr || !video->IsShown()) {
        if (ViewAniamtionUI* screen = ViewAniamtionUI::instance.get()) screen->OnAudioSelectionDone(data);
        return;
    }
    // A video is shown: the music goes with the video, whose play routine restarts with it.
    if (!video->videoData) video->videoData = VideoData{};
    // Set before Init, so that the restarted play routine finds the new path.
    video->videoData->audioPath = data;
    video->Init();
}

// The path has to be stored before the merge is requested, because MergeAudioVideo takes no
// argument and reads the path back from the preferences.
void PluginInterface::OnVideoComplete(const std::string& path) {
    GamePlayerPrefs::SetString(ConstantStrings::VID, path);
    if (LoaderManager* loader = LoaderManager::instance.get()) loader->StopLoader();
    MergeAudioVideo();
}

// Each step checks its own target, so a missing screen, sound manager or theme controller skips
// that step and the rest still run. The screen is told last, once the music has stopped and the
// effects have been reset.
void PluginInterface::OnMergeComplete(const std::string&) {
    if (kn::Engine* e = engine()) e->settings().garbageCollectionEnabled = true;
    ViewAniamtionUI* screen = ViewAniamtionUI::instance.get();
    if (screen) screen->StopVideoAudioLoop();
    if (SoundManager* sound = SoundManager::instance.get())
        if (kn::AudioPlayer* music = sound->audioSourceBackground.get()) music->Stop();
    if (ThemeAnimationController* theme = ThemeAnimationController::instance.get()) theme->ResetThemeData();
    if (screen) screen->OnUIMergeComplete();
}

void PluginInterface::OnSaveRemove(const std::string&) {
    if (VideoManager* recorder = VideoManager::instance.get()) recorder->StopPasue();
}

// Inside this class the plain name ThemeConfig means this method, which is why the record type is
// written with its namespace.
void PluginInterface::ThemeConfig(const std::string& text) {
    kn::Log::Error("ABC THEME CONFIG" + text);
    GamePlayerPrefs::SetString(ConstantStrings::THEMECONFIG, text);
    // An unreadable catalogue throws here: the text stays stored, the catalogue held before
    // stays in force, and the engine logs the error of the message.
    themeConfig = kinora::ThemeConfig::FromJson(GamePlayerPrefs::GetString(ConstantStrings::THEMECONFIG).value_or(""));
}

void PluginInterface::OnScreenFlag(const std::string& flag) { backKeyFlag = flag; }

// The flag is kept before the views react, so code that reads BackKeyFlag while HideView runs
// already gets the new value.
void PluginInterface::OnBackTheme(const std::string& flag) {
    backKeyFlag = flag;
    MainSceneBackKeyHandler::HideView();
}

void PluginInterface::ShowToast(const std::string& text) { kn::Toast::Show(text); }

void PluginInterface::SelectImages(int maxLength) {
    // Without a slideshow the host receives a size of 0 by 0. Note that height comes before width
    // in the argument list.
    int imageHeight = 0, imageWidth = 0;
    if (ThemeImageChange* slideshow = ThemeImageChange::instance.get()) {
        imageHeight = slideshow->imageHeight;
        imageWidth = slideshow->imageWidth;
    }
    // Stays empty when a video is selected. Otherwise it holds the editing screen's text set or,
    // without that screen, the JSON of a default TextData, so the host still gets a well-formed
    // text set.
    std::string texts;
    if (!isVideoSelected)
        texts = ViewAniamtionUI::instance ? ViewAniamtionUI::instance->textData.ToJson() : TextData().ToJson();
    HostCalls::Call(pluginClass, "selectImages",
                    {activity, imageHeight, imageWidth, maxLength, std::move(texts), themeID});
}

void PluginInterface::AudioSelection() {
    HostCalls::Call(pluginClass, "selectAudio", {activity, themeID}, HostCalls::Report::Toast);
}

void PluginInterface::OnSelectVideo() { HostCalls::Call(pluginClass, "selectVideo", {activity}); }

void PluginInterface::SetText(const std::string& text) {
    HostCalls::Call(pluginClass, "navigateToTextScreen", {activity, text});
}

// Both paths come from the preferences, not from the caller, so they must be stored beforehand.
// With a video path stored but no audio path and no sound state, the host gets the video path, an
// empty text, "False" and the theme id.
void PluginInterface::MergeAudioVideo() {
    HostCalls::Call(pluginClass, "mergeAudioVideo",
                    {activity, StoredText(ConstantStrings::VID), StoredText(ConstantStrings::AUD),
                     SoundOffFlag(), themeID},
                    HostCalls::Report::Toast);
}

std::optional<std::string> PluginInterface::GetAudioDelay(const std::string& path) {
    return HostCalls::CallString(pluginClass, "getDuration", {path}, HostCalls::Report::Toast);
}

// Nothing is toggled here: the call reports the stored sound state, so a caller that changes the
// state has to store it first. A stored true is sent as "True", meaning the sound is off.
void PluginInterface::MuteUnMuteSystemSound() {
    HostCalls::Call(pluginClass, "setSoundMuteUnMute", {activity, SoundOffFlag()}, HostCalls::Report::Toast);
}

// The particle, effect and frame reports share one argument order: activity, theme id, name. A
// report made before a theme load completes carries an empty id.
void PluginInterface::OnParticleLog(const std::string& name) {
    HostCalls::Call(pluginClass, "onParticle", {activity, themeID, name});
}

void PluginInterface::OnEffectLog(const std::string& effectName) {
    HostCalls::Call(pluginClass, "onEffect", {activity, themeID, effectName});
}

void PluginInterface::OnFrameLog(const std::string& name) {
    HostCalls::Call(pluginClass, "onFrame", {activity, themeID, name});
}

void PluginInterface::SaveThemeLog(const std::string& currentFilter, const std::string& currentParticle,
                                   const std::string& currentFrame) {
    HostCalls::Call(pluginClass, "saveTheme", {activity, themeID, currentFilter, currentParticle, currentFrame});
}

// The held theme id is not part of this call; besides the activity, the host sees just the text
// and the flag.
void PluginInterface::SetUnSetFavTheme(const std::string& text, bool isFav) {
    HostCalls::Call(pluginClass, "manageFavouriteUnFavourite", {activity, text, Flag(isFav)});
}

void PluginInterface::NavigateToHomeScreen() { HostCalls::Call(pluginClass, "onBackCallHome", {activity}); }

void PluginInterface::NavigateToAllThemes(const std::string& themeName) {
    HostCalls::Call(pluginClass, "navigateToAllThemes", {activity, themeName});
}

// Sends the flag set last, whether by OnScreenFlag, OnBackTheme or SetBackKeyFlag; it is empty if
// none of them has run.
void PluginInterface::OnBackSuccess() { HostCalls::Call(pluginClass, "onBackSuccess", {activity, backKeyFlag}); }

void PluginInterface::selectedResolution(const std::string& data) {
    HostCalls::Call(pluginClass, "selectedResolution", {activity, data}, HostCalls::Report::WrongMethodNotFound);
}

}  // namespace kinora
