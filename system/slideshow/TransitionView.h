#pragma once
// The transition editing view: a strip of image cards, one per image, where the user gives
// each image its own transition (TransitionSliderButton), and a reorder screen of draggable
// cards (ReorderCards) whose confirm moves the pictures and their paths into the dragged order;
// captions, styles and per-image transitions stay with their positions. The editing screen
// opens it (ShowSliderView) in transition-editing mode and closes it (HideSliderView).
//
// While the view exists, a tap on a transition button is stored for the selected card's image
// at once (SetCurrentSelectedButtonEffect, called through TransitionButton's hook). Single
// instance. Main thread only.
#include <vector>

#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/ScrollRect.h"

namespace kinora {

class TransitionSliderButton;

class TransitionView : public kn::ComponentBase<TransitionView> {
public:
    std::string TypeName() const override { return "TransitionView"; }

    kn::Ref<kn::GameObject> transitionSlider;  // the strip of image cards
    static inline kn::Ref<TransitionView> instance;
    // The strip's cards in order, one per possible image, each with a TransitionSliderButton.
    std::vector<kn::Ref<kn::GameObject>> transitionViewButtons;
    kn::Ref<kn::GameObject> _selectedButton;  // the selected card, or none
    kn::Ref<kn::ScrollRect> transitionSliderScrollrect;
    kn::Ref<kn::GameObject> reorderView;  // the reorder screen
    // Parent of the reorder cards: the order of its children is the order shown and dragged.
    kn::Ref<kn::GameObject> reorderImagesContent;

    // One card per picture of the slideshow's map (the last without a selector), the strip
    // shown, the reorder screen hidden. Cards past the authored count are left out (logged).
    void ShowSliderView();
    // Every card hidden, the strip hidden and back at its start, no card selected, the reorder
    // screen hidden.
    void HideSliderView();
    // The reorder screen over the first N cards; the transition panel takes no taps meanwhile.
    void ShowReorderView();
    void HideReorderView();
    // The previously selected card stores its transition and is deselected; `card` is remembered.
    void ActivateEffectorButton(kn::GameObject* card);
    // The selected card, if any, stores the selected transition for its image.
    void SetCurrentSelectedButtonEffect();
    // Reorder cancel: every card back to its position; nothing of the image set changes.
    void OnCloseButton();
    // Reorder confirm: for each position, in the cards' current order, the map's picture and the
    // record's path (and the path list's entry) become those of the card there.
    void ApplyChanges();

    TransitionSliderButton* SelectedCard() const;

protected:
    void Awake() override;
    void OnDestroy() override;
    void OnCloned(const kn::CloneMap& map) override;

private:
    // Number of pictures in the slideshow's map (0 without a map).
    static int PictureCount();
};

}  // namespace kinora
