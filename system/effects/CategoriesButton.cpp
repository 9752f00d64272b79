/*
 * Turns a tap into three steps on the shared category bar, then lights this button's own border.
 * Without a bar the border still lights, but no slider opens.
 */
#include "system/effects/CategoriesButton.h"

#include "engine/ui/UiText.h"
#include "system/effects/CategoriesSelectionUI.h"

namespace kinora {

CategoriesButton::CategoriesButton() { RegisterControlHandler("OnButtonClick", [this] { OnButtonClick(); }); }

// The handler captures `this`, so a copy has to register its own; one taken over from `other`
// would act on `other`.
CategoriesButton::CategoriesButton(const CategoriesButton& other)
    : kn::ComponentBase<CategoriesButton>(other),
      categoriesType(other.categoriesType),
      categorieUIText(other.categorieUIText),
      borderImage(other.borderImage) {
    RegisterControlHandler("OnButtonClick", [this] { OnButtonClick(); });
}

void CategoriesButton::Start() {
    if (kn::UiText* label = categorieUIText.get()) label->text = CatergoriesName(categoriesType);
}

void CategoriesButton::OnButtonClick() {
    if (CategoriesSelectionUI* bar = CategoriesSelectionUI::instance.get()) {
        // Has to come before the bar is given this button: the bar hides the border of whichever
        // button it remembers.
        bar->DeSelectPreviousFilter();
        bar->SetrefCategoriesButtonRefrence(this);
        bar->OpenSelectedCategoriSlider(categoriesType);
    }
    if (kn::GameObject* border = borderImage.get()) border->SetActive(true);
}

void CategoriesButton::HideBorder() {
    if (kn::GameObject* border = borderImage.get()) border->SetActive(false);
}

void CategoriesButton::OnCloned(const kn::CloneMap& map) {
    categorieUIText = map.Remap(categorieUIText);
    borderImage = map.Remap(borderImage);
}

}  // namespace kinora
