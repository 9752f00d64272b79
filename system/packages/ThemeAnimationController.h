#pragma once
// Applies a theme's effects when the theme starts and removes them when the user leaves it or a
// saved video is complete. A downloaded theme's effects come from its description; a theme made
// on the device draws one of the authored presets. Every effect goes through the selection
// panel of its kind, so panel, manager and button state stay consistent with what is shown.
// It also fills the per-image transition list, hides the default effects once a real one is
// applied, and starts and stops the theme music for the recorder. Single instance.
//
// The six panels are wired by the scene; a kind whose panel is not wired is skipped (logged),
// except the transitions, whose key then goes to the transition manager directly.
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"
#include "system/host/ThemeConfigData.h"

namespace kn {
class AnimationPlayer;
}

namespace kinora {

class SelectionUI;

class ThemeAnimationController : public kn::ComponentBase<ThemeAnimationController> {
public:
    std::string TypeName() const override { return "ThemeAnimationController"; }

    static inline kn::Ref<ThemeAnimationController> instance;  // set when the object is created

    kn::Ref<kn::GameObject> defaultParticleSfX;   // shown until a particle effect is applied
    kn::Ref<kn::GameObject> defaultEqulizerSfX;   // shown until an equalizer is applied
    std::vector<ThemeConfigData> themeConfigData; // presets for themes made on the device

    // The panels the keys go through.
    kn::Ref<SelectionUI> frameSelectionUI, overlaySelectionUI, filterSelectionUI, equlizerSelectionUI,
        particleSelectionUI, transitionSelectionUI;

    // Applies the current theme description's effects (or a drawn preset's, for a local theme)
    // and fills the transition list. Throws std::runtime_error for an empty preset list or a
    // description without `imageList` where one is counted; the loading sequence catches it.
    void InitTheme();
    // "none" through the frame, overlay, filter, equalizer, particle and transition panels.
    void ResetThemeData();
    void HideDefaultSFX();
    void HideDefaultEquilzerSFX();
    void PlayThemeAnimation();  // the background music starts
    void StopThemeAnimation();  // the background music stops

    // The preset index for N presets: uniform over 0 … N − 2 (the last preset is never drawn;
    // one preset gives 0).
    int DrawPresetIndex(int presetCount);
    void SeedPresetDraw(uint32_t seed) { random_.seed(seed); }

protected:
    void Awake() override { instance = this; }
    // Takes the animation player of its own object, when there is one, and switches it on.
    void Start() override;

private:
    kn::Ref<kn::AnimationPlayer> animation_;
    void Apply(const kn::Ref<SelectionUI>& panel, const char* kind, const std::string& key);
    void ApplyTransition(const std::string& key);

    std::mt19937 random_{std::random_device{}()};
};

}  // namespace kinora
