/*
 * Drives the editing view's two screens, the card strip and the reorder screen, and remembers the
 * selected card. Awake publishes the instance and installs TransitionButton's hook, through which
 * a panel tap reaches that card; OnDestroy withdraws both. ShowSliderView gives the cards their
 * ids, and HideSliderView hides them and forgets the selection. The reorder screen ends in
 * OnCloseButton or ApplyChanges, which both return to the strip through HideReorderView.
 */
#include "system/slideshow/TransitionView.h"

#include <string>

#include "engine/log/Log.h"
#include "system/slideshow/ReorderCards.h"
#include "system/slideshow/ThemeImageChange.h"
#include "system/slideshow/TransitionButton.h"
#include "system/slideshow/TransitionSelectionUI.h"
#include "system/slideshow/TransitionSliderButton.h"

namespace kinora {
namespace {

void SetShown(const kn::Ref<kn::GameObject>& object, bool shown) {
    if (kn::GameObject* o = object.get()) o->SetActive(shown);
}

TransitionSliderButton* CardOf(kn::GameObject* o) { return o ? o->GetComponent<TransitionSliderButton>() : nullptr; }

}  // namespace

void TransitionView::Awake() {
    instance = this;
    // The lambda captures nothing and looks the view up at each tap, so it holds no pointer of its
    // own. The name is ignored because the card reads the manager's selectedTransition.
    TransitionButton::SetCurrentSelectedButtonEffect = [](const std::string&) {
        if (TransitionView* view = TransitionView::instance.get()) view->SetCurrentSelectedButtonEffect();
    };
    RegisterControlHandler("OnCloseButton", [this] { OnCloseButton(); });
    RegisterControlHandler("ApplyChanges", [this] { ApplyChanges(); });
    RegisterControlHandler("ShowReorderView", [this] { ShowReorderView(); });
}

void TransitionView::OnDestroy() {
    // If another view has since taken over instance, the hook now serves that one and must stay.
    if (instance.get() != this) return;
    instance = nullptr;
    TransitionButton::SetCurrentSelectedButtonEffect = nullptr;
}

int TransitionView::PictureCount() {
    const ThemeImageChange* slideshow = ThemeImageChange::instance.get();
    return slideshow && slideshow->cardImageDictonary ? static_cast<int>(slideshow->cardImageDictonary->size()) : 0;
}

void TransitionView::ShowSliderView() {
    const int n = PictureCount();
    if (n > static_cast<int>(transitionViewButtons.size()))
        kn::Log::Error("ABC TransitionView: " + std::to_string(n) + " images but only " +
                       std::to_string(transitionViewButtons.size()) + " cards");
    // With three pictures, cards 0 and 1 get a selector and card 2 does not. Cards from n on are
    // not touched here, so they stay hidden only because HideSliderView hid them.
    for (int id = 0; id < n && id < static_cast<int>(transitionViewButtons.size()); ++id)
        if (TransitionSliderButton* card = CardOf(transitionViewButtons[static_cast<size_t>(id)].get()))
            card->Init(id, id != n - 1);
    SetShown(transitionSlider, true);
    SetShown(reorderView, false);
}

void TransitionView::HideSliderView() {
    for (const kn::Ref<kn::GameObject>& card : transitionViewButtons) SetShown(card, false);
    SetShown(transitionSlider, false);
    if (kn::ScrollRect* scroll = transitionSliderScrollrect.get()) scroll->SetHorizontalNormalizedPosition(0.0f);
    // Cleared without DeSelectionEffect; nothing is lost, as panel taps were stored at once. If it
    // were kept, the first selection of the next opening would make this card store whatever
    // transition is selected by then.
    _selectedButton = nullptr;
    SetShown(reorderView, false);
}

void TransitionView::ShowReorderView() {
    SetShown(transitionSlider, false);
    if (kn::GameObject* content = reorderImagesContent.get()) {
        const int n = PictureCount();
        if (n > content->childCount())
            kn::Log::Error("ABC TransitionView: " + std::to_string(n) + " images but only " +
                           std::to_string(content->childCount()) + " reorder cards");
        for (int i = 0; i < n && i < content->childCount(); ++i) content->GetChild(i)->SetActive(true);
    }
    SetShown(reorderView, true);
    if (TransitionSelectionUI* panel = TransitionSelectionUI::instance.get()) panel->DisableUI();
}

void TransitionView::HideReorderView() {
    // Hides every child, whatever order dragging left them in, so that the next ShowReorderView
    // can show just the first n.
    if (kn::GameObject* content = reorderImagesContent.get())
        for (int i = 0; i < content->childCount(); ++i) content->GetChild(i)->SetActive(false);
    SetShown(transitionSlider, true);
    SetShown(reorderView, false);
    if (TransitionSelectionUI* panel = TransitionSelectionUI::instance.get()) panel->EnableUI();
}

void TransitionView::ActivateEffectorButton(kn::GameObject* card) {
    // Deselects the earlier card while _selectedButton still names it. The first selection after
    // an opening finds none and stores nothing.
    if (TransitionSliderButton* before = CardOf(_selectedButton.get())) before->DeSelectionEffect();
    _selectedButton = card;
}

void TransitionView::SetCurrentSelectedButtonEffect() {
    if (TransitionSliderButton* card = CardOf(_selectedButton.get())) card->ApplyEffect();
}

TransitionSliderButton* TransitionView::SelectedCard() const { return CardOf(_selectedButton.get()); }

void TransitionView::OnCloseButton() {
    if (kn::GameObject* content = reorderImagesContent.get()) {
        const int n = PictureCount();
        for (int index = 0; index < n && index < content->childCount(); ++index)
            if (ReorderCards* card = content->GetChild(index)->GetComponent<ReorderCards>()) card->currentID = index;
    }
    HideReorderView();
}

void TransitionView::ApplyChanges() {
    ThemeImageChange* slideshow = ThemeImageChange::instance.get();
    kn::GameObject* content = reorderImagesContent.get();
    if (slideshow && content && slideshow->cardImageDictonary) {
        const int n = PictureCount();
        auto& map = *slideshow->cardImageDictonary;
        auto& records = slideshow->imageListsData.value();
        std::vector<std::string>& paths = slideshow->themeImagePathArray;
        // Each card holds the picture and path it showed, so writing position i never changes
        // what a later card brings.
        for (int index = 0; index < n && index < content->childCount(); ++index) {
            // The child index is the new position: if C was dragged to the front of A, B, C, the
            // children read C, A, B and positions 0, 1, 2 take their pictures and paths in that
            // order.
            ReorderCards* card = content->GetChild(index)->GetComponent<ReorderCards>();
            if (!card) continue;
            if (card->shownPicture()) map[index] = card->shownPicture();
            const size_t i = static_cast<size_t>(index);
            // The records and the path list are bounded separately, as either may be absent or
            // shorter than the map.
            if (records && i < records->size()) (*records)[i].url = card->currentPath;
            if (i < paths.size()) paths[i] = card->currentPath;
            card->currentID = index;
        }
    }
    // Comes after the writes, because showing the strip again can enable its cards, whose OnEnable
    // fetches pictures by position.
    HideReorderView();
}

void TransitionView::OnCloned(const kn::CloneMap& map) {
    transitionSlider = map.Remap(transitionSlider);
    for (kn::Ref<kn::GameObject>& card : transitionViewButtons) card = map.Remap(card);
    _selectedButton = map.Remap(_selectedButton);
    transitionSliderScrollrect = map.Remap(transitionSliderScrollrect);
    reorderView = map.Remap(reorderView);
    reorderImagesContent = map.Remap(reorderImagesContent);
}

}  // namespace kinora
