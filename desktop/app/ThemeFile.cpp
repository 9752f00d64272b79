/*
 * Reads a theme description from a JSON file and puts it into the running scene. Loading parses
 * the text into a PluginResponse and anchors its relative media paths to the file's folder.
 * Handing over stores the result in the shared PluginInterface, then sets the transitions, then
 * starts the images, in that order. The scene objects are reached through their `instance`
 * pointers, which may be null.
 */
#include "desktop/app/ThemeFile.h"

#include <fstream>
#include <sstream>

#include "engine/log/Log.h"
#include "system/effects/EffectKeys.h"
#include "system/host/ConstantStrings.h"
#include "system/host/GamePlayerPrefs.h"
#include "system/host/PluginInterface.h"
#include "system/host/RecordError.h"
#include "system/packages/ThemeAnimationController.h"
#include "system/slideshow/ThemeImageChange.h"
#include "system/slideshow/TransitionManager.h"

namespace kinora::desktop {
namespace {

// An absent, empty or absolute path stays as it is. The join works on the text alone: with base
// /t/a, `../b/x.png` becomes /t/b/x.png.
void Resolve(std::optional<std::string>& path, const std::filesystem::path& base) {
    if (path && !path->empty() && std::filesystem::path(*path).is_relative())
        path = (base / *path).lexically_normal().string();
}

}  // namespace

std::optional<PluginResponse> LoadThemeFile(const std::filesystem::path& file, std::string& error) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        error = "cannot read " + file.string();
        return std::nullopt;
    }
    std::stringstream text;
    text << in.rdbuf();
    PluginResponse theme;
    try {
        theme = PluginResponse::FromJson(text.str());
    } catch (const RecordError& e) {
        error = file.string() + ": " + e.what();
        return std::nullopt;
    }
    // Made absolute first, because a bare `theme.json` has an empty parent; opened from /work it
    // gives /work.
    const std::filesystem::path base = std::filesystem::absolute(file).parent_path();
    Resolve(theme.audiopath, base);
    Resolve(theme.videopath, base);
    if (theme.imageList)
        for (ImageList& record : *theme.imageList) Resolve(record.url, base);
    // Pointers, so that the theme's own records are changed and not copies of them.
    for (std::optional<ParticlePath>* record : {&theme.particlePath, &theme.equalizerPath, &theme.framePath, &theme.overlayPath})
        if (*record) Resolve((*record)->path, base);
    return theme;
}

// Both instances are checked before the first write, so false means nothing was changed.
bool HandThemeToSlideshow(const PluginResponse& theme) {
    PluginInterface* plugin = PluginInterface::instance.get();
    ThemeImageChange* slideshow = ThemeImageChange::instance.get();
    if (!plugin || !slideshow) return false;
    plugin->pluginResponse = theme;
    plugin->themeID = theme.id.value_or("");
    // Without an audiopath both stored preferences keep their earlier values.
    if (theme.audiopath) {
        GamePlayerPrefs::SetString(ConstantStrings::AUD, *theme.audiopath);
        GamePlayerPrefs::SetString(ConstantStrings::THEMEAUDIO, *theme.audiopath);
    }
    // Comes after the plugin holds the theme, since InitTheme is called without it.
    ApplyThemeTransitions(theme);
    slideshow->LoadLocalImage(theme.imageList.value_or(std::vector<ImageList>{}));
    return true;
}

void ApplyThemeTransitions(const PluginResponse& theme) {
    // The theme start: every panel applies the theme's key, the transition list is filled.
    if (ThemeAnimationController* controller = ThemeAnimationController::instance.get()) {
        try {
            controller->InitTheme();
        } catch (const std::exception& e) {
            kn::Log::Error(std::string("ABC ") + e.what());
        }
        // Also taken after a logged failure: the rule below is for a scene without the controller.
        return;
    }
    // The theme start's transition rule, without its panels: the first `masking` entry is the
    // selected transition and the entries are the per-image list; without them `transition`
    // for every image. A blank name is "none", as the panels read it.
    TransitionManager* transitions = TransitionManager::instance.get();
    if (!transitions) return;
    auto key = [](const std::string& name) { return PanelKey(name); };
    if (theme.videoTheme) {
        transitions->ApplyEffect("none");
        return;
    }
    if (theme.masking && !theme.masking->empty()) {
        // The applied name goes through PanelKey; the list keeps the entries as sent.
        transitions->ApplyEffect(key(theme.masking->front()));
        transitions->transitionData = *theme.masking;
        return;
    }
    const std::string transition = key(theme.transition.value_or(""));
    transitions->ApplyEffect(transition);
    // Three images give three copies of the name; no image list gives an empty one.
    transitions->transitionData = std::vector<std::string>(theme.imageList ? theme.imageList->size() : 0, transition);
}

}  // namespace kinora::desktop
