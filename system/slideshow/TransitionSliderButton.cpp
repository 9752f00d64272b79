/*
 * Runs one image card: selecting it marks it, has the view deselect the card before it, and turns
 * the transition panel to the transition stored for its image. The list itself lives in
 * TransitionManager and is read and written here through two static functions. A panel tap arrives
 * at ApplyEffect by way of the view, and leaving the card arrives at DeSelectionEffect; both store
 * the manager's selectedTransition under currentID.
 */
#include "system/slideshow/TransitionSliderButton.h"

#include <algorithm>

#include "engine/log/Log.h"
#include "system/slideshow/ThemeImageChange.h"
#include "system/slideshow/TransitionManager.h"
#include "system/slideshow/TransitionSelectionUI.h"
#include "system/slideshow/TransitionView.h"

namespace kinora {

std::string TransitionSliderButton::TransitionEntry(int32_t id) {
    const TransitionManager* m = TransitionManager::instance.get();
    if (!m || !m->transitionData || m->transitionData->empty() || id < 0) return "none";
    const auto& list = *m->transitionData;
    // The list is not empty here, so size() - 1 cannot wrap. With {"a", "b"}, id 5 reads entry 1,
    // "b".
    return list[std::min<size_t>(static_cast<size_t>(id), list.size() - 1)];
}

void TransitionSliderButton::StoreTransition(int32_t id, const std::string& name) {
    TransitionManager* m = TransitionManager::instance.get();
    if (!m || id < 0) {
        kn::Log::Error("ABC TransitionSliderButton: no transition list to store image " + std::to_string(id) + "'s in");
        return;
    }
    if (!m->transitionData) m->transitionData = std::vector<std::string>{};
    auto& list = *m->transitionData;
    const std::string fill = list.empty() ? std::string("none") : list.back();
    // With {"a", "b"}, storing "c" for id 4 first grows the list to {"a", "b", "b", "b", "b"} and
    // then replaces the last entry.
    if (list.size() <= static_cast<size_t>(id)) list.resize(static_cast<size_t>(id) + 1, fill);
    list[static_cast<size_t>(id)] = name;
}

void TransitionSliderButton::Awake() {
    RegisterControlHandler("OnButtonClick", [this] { OnButtonClick(); });
}

void TransitionSliderButton::Init(int32_t id, bool isEffector) {
    // The id and the cleared selection must be in place before SetActive, since OnEnable uses
    // currentID to choose the picture and card 0 would not select itself with isSelected still
    // true.
    currentID = id;
    isSelected = false;
    if (kn::UiImage* selector = effectorButton.get()) selector->sprite = deSelectedSprite;
    if (kn::GameObject* frame = selectionFrame.get()) frame->SetActive(false);
    gameObject()->SetActive(true);
    if (kn::GameObject* selector = effectSelector.get()) selector->SetActive(isEffector);
}

void TransitionSliderButton::OnEnable() {
    if (currentID == 0) OnButtonClick();  // each opening starts on the first image
    ThemeImageChange* slideshow = ThemeImageChange::instance.get();
    if (!slideshow) return;
    shown_ = slideshow->GetValidPicture(currentID);
    for (const kn::Ref<kn::UiImage>& image : data)
        if (kn::UiImage* i = image.get()) i->sprite = shown_.value().sprite();
}

void TransitionSliderButton::OnButtonClick() {
    if (isSelected) return;
    isSelected = true;
    SelctionEffect();
    // The view comes before the panel: it makes the previous card store selectedTransition, which
    // the panel's ApplyEffect may then replace with this card's transition.
    if (TransitionView* view = TransitionView::instance.get()) view->ActivateEffectorButton(gameObject());
    if (TransitionSelectionUI* panel = TransitionSelectionUI::instance.get()) {
        panel->ApplyEffect(TransitionEntry(currentID));
        panel->SnapTo();
    }
}

void TransitionSliderButton::SelctionEffect() {
    if (kn::UiImage* selector = effectorButton.get()) selector->sprite = selectedSprite;
    if (kn::GameObject* frame = selectionFrame.get()) frame->SetActive(true);
}

void TransitionSliderButton::DeSelectionEffect() {
    isSelected = false;
    if (kn::UiImage* selector = effectorButton.get()) selector->sprite = deSelectedSprite;
    if (kn::GameObject* frame = selectionFrame.get()) frame->SetActive(false);
    const TransitionManager* m = TransitionManager::instance.get();
    // Without a manager this is empty, and StoreTransition logs an error and stores nothing.
    const std::string selected = m ? m->selectedTransition : std::string();
    kn::Log::Debug(selected);
    StoreTransition(currentID, selected);
}

void TransitionSliderButton::ApplyEffect() {
    const TransitionManager* m = TransitionManager::instance.get();
    StoreTransition(currentID, m ? m->selectedTransition : std::string());
}

void TransitionSliderButton::OnCloned(const kn::CloneMap& map) {
    for (kn::Ref<kn::UiImage>& image : data) image = map.Remap(image);
    effectSelector = map.Remap(effectSelector);
    effectorButton = map.Remap(effectorButton);
    selectionFrame = map.Remap(selectionFrame);
}

}  // namespace kinora
