/*
 * Keeps the highlighted category button and maps categories to their slider objects. A tapped
 * button first has the old highlight removed, then registers itself, then asks for its slider.
 * Opening a slider leaves the others alone, so showing just one takes a HideAllSlider call
 * beforehand.
 */
#include "system/effects/CategoriesSelectionUI.h"

#include "engine/ui/ScrollRect.h"
#include "system/effects/CategoriesButton.h"

namespace kinora {

void CategoriesSelectionUI::Awake() {
    instance = this;
    // The map holds copies of the references. A slider field reassigned after this point changes
    // what HideAllSlider hides, but not what a tap opens.
    categoiresSliderDictionary = {
        {Catergories::General, general},     {Catergories::God, god},           {Catergories::Love, love},
        {Catergories::Birthday, birthday},   {Catergories::Festival, festival}, {Catergories::neon, neon},
        {Catergories::Patriotic, Patriotic},
    };
}

void CategoriesSelectionUI::DeSelectPreviousFilter() {
    if (CategoriesButton* b = refCategoriesButton.get()) b->HideBorder();
}

void CategoriesSelectionUI::SetrefCategoriesButtonRefrence(CategoriesButton* categoriesButton) {
    refCategoriesButton = categoriesButton;
}

void CategoriesSelectionUI::OpenSelectedCategoriSlider(Catergories c) {
    auto it = categoiresSliderDictionary.find(c);
    if (it == categoiresSliderDictionary.end()) return;
    if (kn::GameObject* slider = it->second.get()) slider->SetActive(true);
}

void CategoriesSelectionUI::HideCategoiresSlider() {
    if (kn::GameObject* bar = categoriSlider.get()) bar->SetActive(false);
    // Rewinds the strip, so the bar does not reappear at the old scroll position.
    ResetSliderPossion();
}

void CategoriesSelectionUI::ResetSliderPossion() {
    if (kn::ScrollRect* strip = categoriScrollView.get()) strip->SetHorizontalNormalizedPosition(0.0f);
}

void CategoriesSelectionUI::ShowCategoriSlider() {
    if (kn::GameObject* bar = categoriSlider.get()) bar->SetActive(true);
}

void CategoriesSelectionUI::HideAllSlider() {
    // Walks the fields rather than the map, so it also works before Awake has filled the map. The
    // bar itself stays as it is.
    for (const kn::Ref<kn::GameObject>* slider : {&general, &god, &love, &birthday, &festival, &Patriotic, &neon})
        if (kn::GameObject* s = slider->get()) s->SetActive(false);
}

}  // namespace kinora
