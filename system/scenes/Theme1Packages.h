#pragma once
// The theme scene's effect package objects: the four package loaders, the eight component
// loaders and the four parent setters, with their authored values (the sample packages' file
// names; the effects' templates "ParticleEffects", "EqualizerEffects", "FrameEffects",
// "OverlayEffects", the UI templates EffectCopyNames). The copies are made under the effects'
// assetBundleRoot; each parent setter moves its kind's effects (the children of the scene
// copy) into the kind's effect manager object.
#include "system/host/ProjectSettingsData.h"
#include "system/scenes/Theme1Effects.h"

namespace kn {
class GameObject;
class Scene;
}  // namespace kn

namespace kinora {

class BaseAssetBundleLoader;
class BaseComponetsLoader;
class AssetBundleParentSetter;

struct Theme1PackageKind {
    BaseAssetBundleLoader* package = nullptr;
    BaseComponetsLoader* sceneLoader = nullptr;  // the effects (ParticleLoader, ...)
    BaseComponetsLoader* uiLoader = nullptr;     // the panel's buttons (ParticelUILoader, ...)
    AssetBundleParentSetter* setter = nullptr;
};

struct Theme1Packages {
    kn::GameObject* assetBundleRoot = nullptr;
    Theme1PackageKind particles, equalizers, frames, overlays;
};

Theme1Packages BuildTheme1Packages(kn::Scene& scene, const ProjectSettingsData& settings, const Theme1Effects& effects);

}  // namespace kinora
