#pragma once
// The effect catalogue's part of the theme scene "Theme1", built in code:
//
//   SlideshowCanvas (camera layer, what a recording captures), after the slideshow:
//     OverlayManager              overlay effect objects (children, named by key)
//     ParticleSFXManager          particle effect objects
//       (the default particle effect sits beside them: DefaultParticleSFX)
//     EqualizerManager            equalizer effect objects
//       (the default equalizer: DefaultEqualizerSFX)
//     FrameManager                frame effect objects, on top of everything
//     AssetBundles                where the effect packages' created copies live, hidden, in the
//                                 camera layer's space (unless the caller passes its own root);
//                                 the panels look for the UI copies "ParticleUI", "EqualizerUI",
//                                 "FrameUI" and "OverlayUI" there
//   EffectsCanvas (overlay layer: on screen, never recorded), the selection panels along the
//   bottom of the screen:
//     FrameSelectionUI, OverlaySelectionUI        flat strips (Strip / Buttons, Loader)
//     EqulizerSelectionUI, ParticleSelectionUI    one slider a category under Sliders
//                                                  (particles: general, god, love, birthday,
//                                                  festival, patriotic, neon; equalizers:
//                                                  general, neon), each Strip / Content
//     CategoriesSelectionUI                       the category bar, one button a category
//     EqualizerCategory                           the equalizer category container
//   ThemeAnimationController                      wired to the panels above (the filter and
//                                                 transition panels join from their builders)
#include "engine/scene/Scene.h"

namespace kn {
class Canvas;
class GameObject;
}  // namespace kn

namespace kinora {

struct Theme1Slideshow;
class CategoriesSelectionUI;
class EqualizerCategory;
class EqualizerManager;
class EqulizerSelectionUI;
class FrameManager;
class FrameSelectionUI;
class TransitionSelectionUI;
class OverlayManager;
class OverlaySelectionUI;
class ParticleSFXManager;
class ParticleSelectionUI;
class ThemeAnimationController;

struct Theme1Effects {
    kn::GameObject* assetBundleRoot = nullptr;
    ParticleSFXManager* particles = nullptr;
    EqualizerManager* equalizers = nullptr;
    FrameManager* frames = nullptr;
    OverlayManager* overlays = nullptr;
    EqualizerCategory* equalizerCategory = nullptr;
    kn::Canvas* panelsCanvas = nullptr;
    FrameSelectionUI* framePanel = nullptr;
    OverlaySelectionUI* overlayPanel = nullptr;
    EqulizerSelectionUI* equalizerPanel = nullptr;
    ParticleSelectionUI* particlePanel = nullptr;
    TransitionSelectionUI* transitionPanel = nullptr;
    CategoriesSelectionUI* categories = nullptr;
    ThemeAnimationController* theme = nullptr;
};

// Names of the packages' UI copies under assetBundleRoot (the UI templates' names).
struct EffectCopyNames {
    static constexpr const char* kParticleUI = "ParticleUI";
    static constexpr const char* kEqualizerUI = "EqualizerUI";
    static constexpr const char* kFrameUI = "FrameUI";
    static constexpr const char* kOverlayUI = "OverlayUI";
};

Theme1Effects BuildTheme1Effects(kn::Scene& scene, const Theme1Slideshow& slideshow,
                                 kn::GameObject* assetBundleRoot = nullptr);

}  // namespace kinora
