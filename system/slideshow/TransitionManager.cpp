/*
 * Keeps the chosen transition by name, fires it as a trigger on the animation player, and
 * completes it by moving slot 1's picture and caption into slot 0. Update compares the present
 * material and names with those last prepared and calls PrepareTransitions again when they differ.
 * The slideshow is looked up through ThemeImageChange's instance at each use and may be absent.
 */
#include "system/slideshow/TransitionManager.h"

#include <algorithm>
#include <stdexcept>

#include "engine/log/Log.h"
#include "engine/ui/UiRenderer.h"
#include "engine/ui/UiText.h"
#include "system/effects/EffectKeys.h"
#include "system/slideshow/RevealCoverage.h"
#include "system/slideshow/ThemeImageChange.h"
#include "system/text/ThemeText.h"

namespace kinora {
namespace {
// Returns a reference in both cases: the static empty string outlives the call, so an absent field
// reads as "" without a copy.
const std::string& Text(const std::optional<std::string>& s) {
    static const std::string kEmpty;
    return s ? *s : kEmpty;
}
}  // namespace

void TransitionManager::Awake() {
    if (!instance) instance = this;
    RegisterControlHandler("Copy", [this] { Copy(); });
    // The transitions' programs draw their pictures only where their shapes show them.
    if (kn::UiRenderer* ui = kn::UiRenderer::Current()) RevealCoverage::Define(ui->shaders());
}

void TransitionManager::DeSelectPreviousEffect() {
    HidePreviousSelectedButtonBorder();
    BaseManager::DeSelectPreviousEffect();
}

void TransitionManager::SetButtonRefrence(BaseButton* button) { BaseManager::SetButtonRefrence(button); }

void TransitionManager::ApplyAnimation() { ApplyAnimation(currentTransition); }

void TransitionManager::ApplyAnimation(const std::string& id) {
    if (kn::AnimationPlayer* player = transitionAnimator.get()) {
        // Transition names are effect keys: a theme's "Heart" is the clip "heart".
        player->SetTrigger(LowerKey(id));
        return;
    }
    kn::Log::Error("TransitionManager: no transition player for \"" + id + "\"");
}

kn::MaterialId TransitionManager::StageNow() const {
    const ThemeImageChange* slideshow = ThemeImageChange::instance.get();
    // Slot 1 is the one read, so fewer than two images give the empty id.
    if (!slideshow || slideshow->themeImagesList.size() < 2) return {};
    const kn::UiImage* slot = slideshow->themeImagesList[1].get();
    return slot ? slot->material : kn::MaterialId{};
}

void TransitionManager::Update() {
    if (!prepared_) return;
    const kn::AnimationPlayer* player = transitionAnimator.get();
    if (!player || player->IsPlaying()) return;  // mid-transition the slot shows the clip's material
    const auto& names = transitionData.value();
    // PrepareTransitions records an absent list as an empty preparedNames_, so a change from
    // absent to empty, or back, prepares nothing.
    const bool same = StageNow() == preparedStage_ && currentTransition == preparedCurrent_ &&
                      (names ? *names == preparedNames_ : preparedNames_.empty());
    if (!same) PrepareTransitions();
}

void TransitionManager::PrepareTransitions() {
    kn::AnimationPlayer* player = transitionAnimator.get();
    if (!player) return;
    prepared_ = true;
    // The snapshot keeps the names as written, not lower-cased, because Update compares it with
    // the raw values.
    preparedStage_ = StageNow();
    preparedCurrent_ = currentTransition;
    if (transitionData.value()) preparedNames_ = *transitionData.value();
    else preparedNames_.clear();
    std::vector<std::string> names{LowerKey(currentTransition)};
    if (transitionData.value())
        for (const std::string& name : *transitionData.value()) names.push_back(LowerKey(name));
    // Sorting puts equal names side by side for unique: current "Heart" with the list {"heart",
    // "Fade"} becomes "fade", "heart", so each clip is prepared once.
    std::sort(names.begin(), names.end());
    names.erase(std::unique(names.begin(), names.end()), names.end());
    for (const std::string& name : names) player->PrepareClip(name);  // "none" has no clip
}

void TransitionManager::Copy() {
    ThemeImageChange* slideshow = ThemeImageChange::instance.get();
    if (!slideshow) return;
    slideshow->CopySlot(1, 0);

    const auto& captions = slideshow->themeTextList;
    ThemeText* front = captions.size() > 0 ? captions[0].get() : nullptr;
    ThemeText* back = captions.size() > 1 ? captions[1].get() : nullptr;
    if (front) {
        // Without a caption 1 the front caption is emptied rather than left with the previous
        // image's text.
        const kn::UiText* text = back ? back->themeText.get() : nullptr;
        const ImageList& record = slideshow->currentData;
        // A setter that throws skips the ones after it: a size of "big" still takes colour and
        // font, but SetAnchor is not reached. ApplyImageChange below runs either way.
        try {
            front->SetText(text ? text->text : std::string());
            front->SetFontColor(Text(record.fontColor));
            front->SetFontType(Text(record.fontName));
            front->SetFontSize(Text(record.fontSize));
            front->SetAnchor(Text(record.x), Text(record.y));
        } catch (const std::exception& e) {
            // The record's style fails as it did in caption slot 1; the text has moved on.
            kn::Log::Error(std::string("TransitionManager: caption style: ") + e.what());
        }
    }
    slideshow->ApplyImageChange();
}

}  // namespace kinora
