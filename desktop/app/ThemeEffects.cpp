/*
 * Prepares a theme's effects on a running scene and then starts them. ApplyThemeEffects stores the
 * theme on the shared host, then passes each effect kind through RunStage, which swaps the
 * package, steps the engine until it opens, and has its scene and UI copies made and parented.
 * Loaders, panels and the controller are reached through static instances, so the scene must
 * already hold them. Trouble in one kind becomes a warning and the next kind still runs; a missing
 * host or controller, or an exception from InitTheme, gives false with a reason.
 */
#include "desktop/app/ThemeEffects.h"

#include <exception>
#include <optional>

#include "engine/scene/Engine.h"
#include "system/effects/EqulizerSelectionUI.h"
#include "system/effects/FrameSelectionUI.h"
#include "system/effects/OverlaySelectionUI.h"
#include "system/effects/ParticleSelectionUI.h"
#include "system/host/ConstantStrings.h"
#include "system/host/GamePlayerPrefs.h"
#include "system/host/PluginInterface.h"
#include "system/packages/EqualizerAssetLoader.h"
#include "system/packages/EqualizerLoader.h"
#include "system/packages/EqualizerParentSetter.h"
#include "system/packages/EqulizerUILoader.h"
#include "system/packages/FrameAssetLoader.h"
#include "system/packages/FrameLoader.h"
#include "system/packages/FrameParentSetter.h"
#include "system/packages/FrameUILoader.h"
#include "system/packages/OverlayAssetLoader.h"
#include "system/packages/OverlayLoader.h"
#include "system/packages/OverlayParentSetter.h"
#include "system/packages/OverlayUILoader.h"
#include "system/packages/ParticelUILoader.h"
#include "system/packages/ParticleAssetLoader.h"
#include "system/packages/ParticleLoader.h"
#include "system/packages/ParticleParentSetter.h"
#include "system/packages/ThemeAnimationController.h"

namespace kinora::desktop {
namespace {

// Frames to wait for a package to open or its copies to be made (the open runs on a worker;
// templates load within a few frames).
constexpr int kOpenFrames = 600;
// Also limits the wait for the particle panel, so the particle kind can wait up to 600 + 120 + 120
// = 840 frames in all.
constexpr int kCopyFrames = 120;

struct Kind {
    const char* name;
    // A reference into the caller's theme, so a Kind must not outlive that theme.
    const std::optional<ParticlePath>& record;
    BaseAssetBundleLoader* package;
    BaseComponetsLoader* sceneCopy;
    BaseComponetsLoader* uiCopy;
    AssetBundleParentSetter* setter;
    // May be null: unlike the loaders and the setter, a missing panel does not leave the kind out.
    SelectionUI* panel;
};

// One package stage; false when the kind is left out (reported in `warnings`).
bool RunStage(kn::Engine& engine, const Kind& k, std::vector<std::string>& warnings) {
    // A kind that asks for no reload, or has no path, is skipped without a warning.
    if (!k.record || !k.record->isReload || !k.record->path || k.record->path->empty()) return false;
    if (!k.package || !k.sceneCopy || !k.uiCopy || !k.setter) {
        warnings.push_back(std::string("the theme scene has no ") + k.name + " package loaders; " + k.name + " left out");
        return false;
    }
    // Cleared so that a later wait on isInit cannot be met by an earlier fill of the panel.
    if (k.panel) k.panel->isInit = false;
    k.package->UnLoadAssetBundle();
    // Must be false before the load starts, or the wait below could end at once on the previous
    // package's flag.
    k.package->isLoaded = false;
    k.package->LoadAssetBundle(*k.record->path);
    k.sceneCopy->UnloadObject();
    k.uiCopy->UnloadObject();
    if (!engine.RunUntil([&] { return k.package->isLoaded; }, kOpenFrames)) {
        warnings.push_back(std::string("the ") + k.name + " package " + *k.record->path + " did not open in time");
        return false;
    }
    // isLoaded only ends the wait; a package that failed to open is told apart by isCorrupted, so
    // this test has to come after it.
    if (k.package->isCorrupted) {
        warnings.push_back(std::string("the ") + k.name + " package " + *k.record->path + " could not be opened");
        return false;
    }
    k.sceneCopy->LoadObject();
    k.uiCopy->LoadObject();
    // A copy that does not arrive only adds a warning: the setter still runs and the stage counts
    // as done. When both are missing, only the scene copy's template is named.
    if (!engine.RunUntil([&] { return k.sceneCopy->isLoaded && k.uiCopy->isLoaded; }, kCopyFrames))
        warnings.push_back(std::string("the ") + k.name + " package " + *k.record->path + " lacks " +
                           (k.sceneCopy->isLoaded ? k.uiCopy->templateID : k.sceneCopy->templateID));
    k.setter->SetParentObjects();
    return true;
}

}  // namespace

bool ApplyThemeEffects(kn::Engine& engine, const PluginResponse& theme, std::vector<std::string>& warnings,
                       std::string& error) {
    PluginInterface* host = PluginInterface::instance.get();
    if (!host) {
        error = "the theme scene has no theme controller";
        return false;
    }
    host->pluginResponse = theme;
    // The panels read the theme's categories when they apply its keys.
    if (theme.particle && theme.particle->tag) GamePlayerPrefs::SetString(ConstantStrings::PARTICLE_CAT, *theme.particle->tag);
    if (theme.equalizer && theme.equalizer->tag)
        GamePlayerPrefs::SetString(ConstantStrings::EQUALIZER_CAT, *theme.equalizer->tag);

    const Kind particles{"particle", theme.particlePath, ParticleAssetLoader::instance.get(),
                         ParticleLoader::instance.get(), ParticelUILoader::instance.get(),
                         ParticleParentSetter::instance.get(), ParticleSelectionUI::instance.get()};
    // Only this kind needs the stage's result, because its panel is filled afterwards and that
    // makes sense only with the copies made.
    if (RunStage(engine, particles, warnings)) {
        // Without a catalogue the panel still takes the copy's buttons into its sliders, so the
        // theme's particle key finds its button.
        if (ParticleSelectionUI* panel = ParticleSelectionUI::instance.get()) {
            const std::optional<std::vector<ParticleModel>> categories =
                host->themeConfig ? host->themeConfig->particleModel : std::vector<ParticleModel>{};
            panel->InitalizeCategoryData(categories ? categories : std::vector<ParticleModel>{});
            engine.RunUntil([&] { return panel->isInit; }, kCopyFrames);
        }
    }
    RunStage(engine, {"equalizer", theme.equalizerPath, EqualizerAssetLoader::instance.get(),
                      EqualizerLoader::instance.get(), EqulizerUILoader::instance.get(),
                      EqualizerParentSetter::instance.get(), EqulizerSelectionUI::instance.get()},
             warnings);
    RunStage(engine, {"frame", theme.framePath, FrameAssetLoader::instance.get(), FrameLoader::instance.get(),
                      FrameUILoader::instance.get(), FrameParentSetter::instance.get(), FrameSelectionUI::instance.get()},
             warnings);
    RunStage(engine, {"overlay", theme.overlayPath, OverlayAssetLoader::instance.get(), OverlayLoader::instance.get(),
                      OverlayUILoader::instance.get(), OverlayParentSetter::instance.get(),
                      OverlaySelectionUI::instance.get()},
             warnings);
    engine.Step();
    // A theme without an id stores an empty string, which replaces the id of any theme applied
    // before.
    host->themeID = theme.id.value_or("");
    ThemeAnimationController* controller = ThemeAnimationController::instance.get();
    if (!controller) {
        error = "the theme scene has no theme animation controller";
        return false;
    }
    // An exception here becomes the caller's error text; the packages and copies placed above are
    // not undone.
    try {
        controller->InitTheme();
    } catch (const std::exception& e) {
        error = std::string("the theme's effects did not start: ") + e.what();
        return false;
    }
    return true;
}

}  // namespace kinora::desktop
