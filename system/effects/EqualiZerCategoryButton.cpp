/*
 * Uses the name of its scene object both as the label and as the key of the category to show.
 */
#include "system/effects/EqualiZerCategoryButton.h"

#include "engine/scene/GameObject.h"
#include "engine/ui/UiText.h"
#include "system/effects/EqualizerCategory.h"

namespace kinora {

EqualiZerCategoryButton::EqualiZerCategoryButton() {
    RegisterControlHandler("OnButtonClick", [this] { OnButtonClick(); });
}

EqualiZerCategoryButton::EqualiZerCategoryButton(const EqualiZerCategoryButton& other)
    : kn::ComponentBase<EqualiZerCategoryButton>(other), categorieUIText(other.categorieUIText) {
    RegisterControlHandler("OnButtonClick", [this] { OnButtonClick(); });
}

void EqualiZerCategoryButton::Start() {
    // Read once at start: renaming the object later changes what a tap shows, but not the label.
    if (kn::UiText* label = categorieUIText.get()) label->text = gameObject()->name();
}

void EqualiZerCategoryButton::OnButtonClick() {
    // A name that matches no child makes the inherited ApplyEffect show child 0.
    if (EqualizerCategory* categories = EqualizerCategory::instance.get()) categories->ApplyEffect(gameObject()->name());
}

void EqualiZerCategoryButton::OnCloned(const kn::CloneMap& map) { categorieUIText = map.Remap(categorieUIText); }

}  // namespace kinora
