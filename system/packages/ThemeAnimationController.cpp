/*
 * Turns the theme description held by PluginInterface, or a randomly drawn preset, into keys that
 * it hands to the effect panels. InitTheme needs the PluginInterface instance even for a local
 * theme, because `videoTheme` and `imageList` come from the description either way. The panels get
 * their keys before the transition list is filled, so an exception for a missing `imageList`
 * leaves the new effects applied. ResetThemeData sends the key "none" along the same path.
 */
#include "system/packages/ThemeAnimationController.h"

#include <stdexcept>

#include "engine/animation/AnimationPlayer.h"
#include "engine/log/Log.h"
#include "engine/media/audio/AudioPlayer.h"
#include "system/audio/SoundManager.h"
#include "system/effects/SelectionUI.h"
#include "system/host/ConstantStrings.h"
#include "system/host/GamePlayerPrefs.h"
#include "system/host/PluginInterface.h"
#include "system/slideshow/TransitionManager.h"

namespace kinora {

void ThemeAnimationController::Start() {
    animation_ = gameObject()->GetComponent<kn::AnimationPlayer>();
    if (kn::AnimationPlayer* player = animation_.get()) player->SetEnabled(true);
}

int ThemeAnimationController::DrawPresetIndex(int presetCount) {
    // The draw excludes the upper end of the range, so the last preset never comes up; the
    // presets are authored with that in mind.
    const int last = presetCount - 2;
    // Also keeps the bounds ordered, as the distribution requires: one preset makes `last` -1 and
    // two make it 0, both giving index 0, while five make it 3 and draw from 0 to 3.
    if (last <= 0) return 0;
    return std::uniform_int_distribution<int>(0, last)(random_);
}

void ThemeAnimationController::Apply(const kn::Ref<SelectionUI>& panel, const char* kind, const std::string& key) {
    if (SelectionUI* p = panel.get()) {
        p->ApplyEffect(key);
        return;
    }
    kn::Log::Error(std::string("ABC ThemeAnimationController: no ") + kind + " panel for '" + key + "'");
}

// Unlike in Apply, a missing panel is not logged here; with no transition manager either, the key
// goes nowhere.
void ThemeAnimationController::ApplyTransition(const std::string& key) {
    if (transitionSelectionUI) {
        transitionSelectionUI->ApplyEffect(key);
        return;
    }
    if (TransitionManager* transitions = TransitionManager::instance.get()) transitions->ApplyEffect(key);
}

void ThemeAnimationController::InitTheme() {
    PluginInterface* host = PluginInterface::instance.get();
    if (!host) throw std::runtime_error("ThemeAnimationController: no theme description");
    const PluginResponse& d = host->pluginResponse;
    TransitionManager* transitions = TransitionManager::instance.get();

    if (GamePlayerPrefs::GetBool(ConstantStrings::LOCAL)) {
        // Checked before the draw because DrawPresetIndex returns 0 for an empty list as well,
        // which would index past its end.
        if (themeConfigData.empty()) throw std::runtime_error("ThemeAnimationController: no theme presets");
        const ThemeConfigData p = themeConfigData[static_cast<size_t>(DrawPresetIndex(static_cast<int>(themeConfigData.size())))];
        // The particle and equalizer panels read the categories when they apply their keys.
        GamePlayerPrefs::SetString(ConstantStrings::PARTICLE_CAT, p.categoryParticle);
        GamePlayerPrefs::SetString(ConstantStrings::EQUALIZER_CAT, p.categoryEqualizer);
        Apply(frameSelectionUI, "frame", p.frame);
        Apply(overlaySelectionUI, "overlay", p.overlay);
        Apply(filterSelectionUI, "filter", p.filter);
        Apply(equlizerSelectionUI, "equalizer", p.equalizerSFX);
        Apply(particleSelectionUI, "particle", p.particleSFX);
        ApplyTransition(p.transitions);
        // Returns before the transition list is rebuilt, so a video theme needs no `imageList`.
        if (d.videoTheme) return;
        if (!d.imageList) throw std::runtime_error("ThemeAnimationController: the theme has no imageList");
        std::vector<std::string> list;
        list.reserve(d.imageList->size());
        for (size_t i = 0; i < d.imageList->size(); ++i) list.push_back(p.transitions);
        if (transitions) transitions->transitionData = std::move(list);
        return;
    }

    Apply(frameSelectionUI, "frame", d.frame.value_or(""));
    Apply(overlaySelectionUI, "overlay", d.overlay.value_or(""));
    Apply(filterSelectionUI, "filter", d.filter.value_or(""));
    // A missing equalizer block and a block without a key both come out as an empty key, which is
    // still passed to the panel.
    Apply(equlizerSelectionUI, "equalizer", d.equalizer ? d.equalizer->key.value_or("") : "");
    Apply(particleSelectionUI, "particle", d.particle ? d.particle->key.value_or("") : "");
    if (d.videoTheme) {
        ApplyTransition("none");
        return;
    }
    // Emptied before the branches below, so that a throw for a missing `imageList` does not leave
    // an earlier theme's entries.
    if (transitions) transitions->transitionData = std::vector<std::string>{};
    // Masking keys take precedence over the single transition: the first applies at once and the
    // whole list is stored at its own length, whatever the image count.
    if (d.masking && !d.masking->empty()) {
        ApplyTransition(d.masking->front());
        if (transitions) transitions->transitionData = *d.masking;
        return;
    }
    const std::string transition = d.transition.value_or("");
    ApplyTransition(transition);
    if (!d.imageList) throw std::runtime_error("ThemeAnimationController: the theme has no imageList");
    if (transitions) transitions->transitionData = std::vector<std::string>(d.imageList->size(), transition);
}

void ThemeAnimationController::ResetThemeData() {
    Apply(frameSelectionUI, "frame", "none");
    Apply(overlaySelectionUI, "overlay", "none");
    Apply(filterSelectionUI, "filter", "none");
    Apply(equlizerSelectionUI, "equalizer", "none");
    Apply(particleSelectionUI, "particle", "none");
    ApplyTransition("none");
}

void ThemeAnimationController::HideDefaultSFX() {
    if (kn::GameObject* o = defaultParticleSfX.get()) o->SetActive(false);
}

void ThemeAnimationController::HideDefaultEquilzerSFX() {
    if (kn::GameObject* o = defaultEqulizerSfX.get()) o->SetActive(false);
}

void ThemeAnimationController::PlayThemeAnimation() {
    // Does nothing without a sound manager or background player; the object's own AnimationPlayer
    // is not touched.
    if (SoundManager* sound = SoundManager::instance.get())
        if (kn::AudioPlayer* music = sound->audioSourceBackground.get()) music->Play();
}

void ThemeAnimationController::StopThemeAnimation() {
    if (SoundManager* sound = SoundManager::instance.get())
        if (kn::AudioPlayer* music = sound->audioSourceBackground.get()) music->Stop();
}

}  // namespace kinora
