#pragma once
// One image card of the transition editing view's strip: the card's picture (in every image of
// `data`) and, on every card but the last, the selector that stands for the transition used
// when this image gives way to the next. A tap selects the card: the view remembers it, the
// transition panel shows and scrolls to the card's transition. While a card is selected, the
// panel's taps are stored for its image (ApplyEffect); leaving it stores the last one again
// (DeSelectionEffect). Card 0 selects itself whenever it becomes active, so each opening starts
// on the first image. Main thread only.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/RuntimeState.h"
#include "engine/ui/Graphic.h"
#include "system/slideshow/SlidePicture.h"

namespace kinora {

class TransitionSliderButton : public kn::ComponentBase<TransitionSliderButton> {
public:
    std::string TypeName() const override { return "TransitionSliderButton"; }

    std::vector<kn::Ref<kn::UiImage>> data;  // every image that shows the card's picture
    kn::Ref<kn::GameObject> effectSelector;  // the selector; hidden on the last card
    kn::Ref<kn::UiImage> effectorButton;     // the selector's image
    kn::Sprite selectedSprite, deSelectedSprite;
    int32_t currentID = 0;  // the image position the card stands for
    bool isSelected = false;
    // A frame around the card, shown while it is selected, so that the last card (which has no
    // selector) shows its selection too. May stay empty.
    kn::Ref<kn::GameObject> selectionFrame;

    // Stands for image `id`; deselected; the card shown, its selector only when `isEffector`.
    void Init(int32_t id, bool isEffector);
    // A tap: selects this card unless it is selected already.
    void OnButtonClick();
    void SelctionEffect();
    // Deselected; the selected transition is stored for this card's image.
    void DeSelectionEffect();
    // The selected transition is stored for this card's image.
    void ApplyEffect();

    // The per-image transition list's entry for image `id`: read as the changing loop reads it
    // (the last entry for positions past the end, "none" for no list); a write to a position
    // past the end first repeats the last entry up to it, so the other images keep what the
    // loop would have played for them.
    static std::string TransitionEntry(int32_t id);
    static void StoreTransition(int32_t id, const std::string& name);

protected:
    void Awake() override;
    void OnEnable() override;
    void OnCloned(const kn::CloneMap& map) override;

private:
    kn::RuntimeState<SlidePicture> shown_;  // keeps the card's picture alive while it shows it
};

}  // namespace kinora
