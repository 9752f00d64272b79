/*
 * Runs the start scene: it registers the host's messages in Awake, and in Start fades the logo in
 * and reports to the host with "splashLoaded". Messages that carry settings go into the preference
 * store. The two theme messages differ in the LOCAL flag they store; both then pass through
 * LoadThemeScene, which stores the description and starts the routine that loads the next scene.
 * The store is the handover between the scenes, so writes must come before the load.
 */
#include "system/host/SplashManager.h"

#include <algorithm>

#include "engine/bridge/Bridge.h"
#include "engine/log/Log.h"
#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"
#include "system/host/ConstantStrings.h"
#include "system/host/FlagText.h"
#include "system/host/GamePlayerPrefs.h"
#include "system/host/HostCalls.h"
#include "system/scenes/Scenes.h"

namespace kinora {

void SplashManager::Awake() {
    instance = this;
    corexPluginClass = projectSetting.BridgeClassName();
    // Each handler captures this object and forwards the text unchanged to the method of the same
    // name.
    RegisterMessage("OnAssetDownload", [this](const std::string& a) { OnAssetDownload(a); });
    RegisterMessage("OnLocalCreate", [this](const std::string& a) { OnLocalCreate(a); });
    RegisterMessage("ThemeConfig", [this](const std::string& a) { ThemeConfig(a); });
    RegisterMessage("OnUserVolume", [this](const std::string& a) { OnUserVolume(a); });
    RegisterMessage("OnScreenFlag", [this](const std::string& a) { OnScreenFlag(a); });
    RegisterMessage("OnAppDefault", [this](const std::string& a) { OnAppDefault(a); });
}

void SplashManager::Start() {
    // Without a canvas group there is no fade, but the host is still told that the scene is up.
    if (logoCanvasGroup) {
        logoCanvasGroup->alpha = 0.0f;
        fade_.Start(*this, FadeLogo());
    }
    activity_ = kn::Bridge::CurrentActivity();
    pluginClass_ = kn::BridgeClassHandle(corexPluginClass);
    HostCalls::Call(pluginClass_, "splashLoaded", {activity_.value(), std::string("true")});
}

kn::Routine SplashManager::FadeLogo() {
    // Linear from 0 to 1 over logoFadeSeconds on the frame clock.
    const double start = kn::Time::time();
    // The reference is tested again on each pass, so the fade ends if the group is gone after a
    // frame's wait.
    while (logoCanvasGroup) {
        // With 0.5 seconds, 0.2 seconds after the start gives t = 0.4 and alpha 0.4; at 0.6
        // seconds t is 1.2, alpha is clamped to 1 and the loop ends. A duration of zero or less
        // gives 1 at once and avoids the division.
        const double t = logoFadeSeconds > 0 ? (kn::Time::time() - start) / logoFadeSeconds : 1.0;
        logoCanvasGroup->alpha = static_cast<float>(std::clamp(t, 0.0, 1.0));
        if (t >= 1.0) break;
        co_await kn::NextFrame{};
    }
}

void SplashManager::OnAssetDownload(const std::string& assetPath) {
    if (logo) logo->SetActive(false);
    // LoadTheme in the next scene reads this flag to tell a downloaded theme from one made on the
    // device, so it is stored before the load starts.
    GamePlayerPrefs::SetBool(ConstantStrings::LOCAL, false);
    LoadThemeScene(assetPath);
}

void SplashManager::OnLocalCreate(const std::string& assetPath) {
    if (logo) logo->SetActive(false);
    GamePlayerPrefs::SetBool(ConstantStrings::LOCAL, true);
    LoadThemeScene(assetPath);
}

void SplashManager::ThemeConfig(const std::string& str) {
    kn::Log::Error("ABC THEME CONFIG" + str);
    // The text is stored unparsed; PluginInterface::Start parses it and copes with a text that
    // cannot be read.
    GamePlayerPrefs::SetString(ConstantStrings::THEMECONFIG, str);
}

void SplashManager::OnUserVolume(const std::string& text) {
    // An unreadable flag throws before anything is stored; the engine logs the failed message.
    GamePlayerPrefs::SetBool("tikvol", ParseFlagText(text));
}

void SplashManager::OnScreenFlag(const std::string& flag) { GamePlayerPrefs::SetString("screenFlag", flag); }

void SplashManager::OnAppDefault(const std::string& data) { kn::Log::Error("ABC data" + data); }

void SplashManager::LoadThemeScene(const std::string& assetPath) {
    // Stored first, because the next scene finds its theme under this key and loads nothing when
    // the key is missing.
    GamePlayerPrefs::SetString(ConstantStrings::RES, assetPath);
    if (previewLoader) previewLoader->SetActive(true);
    sceneRoutine_.Start(*this, LoadScene());
}

kn::Routine SplashManager::LoadScene() {
    // A second theme message while the load runs starts it again; the engine keeps one load.
    const std::shared_ptr<kn::SceneLoad> load = engine()->LoadSceneAsync(kThemeSceneName);
    // The lambda may hold `load` by reference because the local lives in the coroutine's frame,
    // which outlasts the wait.
    co_await kn::WaitUntil{[&load] { return load->isDone; }};
}

}  // namespace kinora
