/*
 * Creates the objects that load the effect packages, as the same group of package loader, scene
 * loader, UI loader and parent setter for each kind of effect. Kind does the wiring once as a
 * template, and BuildTheme1Packages calls it with each kind's component types, file name and
 * template names. Both component loaders of a kind point at its package loader and share one root
 * with the setter. The effects must be built before, because their copy root and their managers
 * are passed on here.
 */
#include "system/scenes/Theme1Packages.h"

#include <array>

#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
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
#include "system/effects/EqualizerManager.h"
#include "system/effects/FrameManager.h"
#include "system/effects/OverlayManager.h"
#include "system/effects/ParticleSFXManager.h"

namespace kinora {

namespace {

// One kind: its package loader (file name in the data folder for debug builds), its two
// component loaders (template names, as the sample packages name them) and its setter.
template <class Package, class SceneLoader, class UiLoader, class Setter>
Theme1PackageKind Kind(kn::Scene& scene, kn::GameObject* holder, kn::GameObject* root,
                       const ProjectSettingsData& settings, const char* file, const char* sceneTemplate,
                       const char* uiTemplate, kn::GameObject* manager, std::array<const char*, 4> names) {
    // The four names are used by position: package loader, scene loader, UI loader, setter. The
    // package loader comes first because both component loaders need its pointer.
    Theme1PackageKind kind;
    auto* package = scene.CreateObject(names[0], holder)->AddComponent<Package>();
    package->localAssetBundleName = file;
    package->projectSetting = settings;
    kind.package = package;
    // Takes either loader type and returns it unchanged, so the scene loader and the UI loader
    // cannot end up with a different root or package.
    auto make = [&](auto* loader, const char* templateID) {
        loader->templateID = templateID;
        loader->root = root;
        loader->baseAssetBundleLoader = package;
        return loader;
    };
    kind.sceneLoader = make(scene.CreateObject(names[1], holder)->AddComponent<SceneLoader>(),
                            sceneTemplate);
    kind.uiLoader = make(scene.CreateObject(names[2], holder)->AddComponent<UiLoader>(), uiTemplate);
    auto* setter = scene.CreateObject(names[3], holder)->AddComponent<Setter>();
    setter->assetBundleRoot = root;
    // Here buttonFinder holds the object of the kind's effect manager, the place the effects are
    // moved to, and not a button container.
    setter->buttonFinder = manager;
    // This has to be the same string the scene loader got as its templateID, because the setter
    // uses it to identify the copy that loader makes.
    setter->assetBundleObjectID = sceneTemplate;
    kind.setter = setter;
    return kind;
}

}  // namespace

Theme1Packages BuildTheme1Packages(kn::Scene& scene, const ProjectSettingsData& settings, const Theme1Effects& effects) {
    Theme1Packages out;
    kn::GameObject* holder = scene.CreateObject("EffectPackages");
    out.assetBundleRoot = effects.assetBundleRoot;
    kn::GameObject* root = out.assetBundleRoot;
    // A kind whose manager is null still gets its four objects; its setter then has a null
    // buttonFinder.
    auto objectOf = [](auto* manager) { return manager ? manager->gameObject() : nullptr; };
    // The UI template names come from EffectCopyNames, the same constants that name the copies
    // under the root, so a rename there reaches both sides.
    out.particles = Kind<ParticleAssetLoader, ParticleLoader, ParticelUILoader, ParticleParentSetter>(
        scene, holder, root, settings, "particles.zip", "ParticleEffects", EffectCopyNames::kParticleUI, objectOf(effects.particles),
        {"ParticleAssetLoader", "ParticleLoader", "ParticelUILoader", "ParticleParentSetter"});
    out.equalizers = Kind<EqualizerAssetLoader, EqualizerLoader, EqulizerUILoader, EqualizerParentSetter>(
        scene, holder, root, settings, "equalizers.zip", "EqualizerEffects", EffectCopyNames::kEqualizerUI, objectOf(effects.equalizers),
        {"EqualizerAssetLoader", "EqualizerLoader", "EqulizerUILoader", "EqualizerParentSetter"});
    out.frames = Kind<FrameAssetLoader, FrameLoader, FrameUILoader, FrameParentSetter>(
        scene, holder, root, settings, "frames.zip", "FrameEffects", EffectCopyNames::kFrameUI, objectOf(effects.frames),
        {"FrameAssetLoader", "FrameLoader", "FrameUILoader", "FrameParentSetter"});
    out.overlays = Kind<OverlayAssetLoader, OverlayLoader, OverlayUILoader, OverlayParentSetter>(
        scene, holder, root, settings, "overlays.zip", "OverlayEffects", EffectCopyNames::kOverlayUI, objectOf(effects.overlays),
        {"OverlayAssetLoader", "OverlayLoader", "OverlayUILoader", "OverlayParentSetter"});
    return out;
}

}  // namespace kinora
