#pragma once
// The particle category bar: a strip of category buttons above the particle panel, each of
// which opens its category's slider (one of the particle panel's ContentProvider objects).
// Single instance. The slider map is built from the seven slider fields when the bar is
// created, so they are set before it is (construct it from a filled-in value).
#include <map>
#include <string>

#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"
#include "system/effects/Catergories.h"

namespace kn {
class ScrollRect;
}

namespace kinora {

class CategoriesButton;

class CategoriesSelectionUI : public kn::ComponentBase<CategoriesSelectionUI> {
public:
    std::string TypeName() const override { return "CategoriesSelectionUI"; }

    static inline kn::Ref<CategoriesSelectionUI> instance;

private:
    kn::Ref<CategoriesButton> refCategoriesButton;

public:
    std::map<Catergories, kn::Ref<kn::GameObject>> categoiresSliderDictionary;
    kn::Ref<kn::GameObject> categoriSlider;        // the bar of category buttons
    kn::Ref<kn::ScrollRect> categoriScrollView;    // the bar's strip
    kn::Ref<kn::GameObject> general, god, love, birthday, festival, Patriotic, neon;

    void DeSelectPreviousFilter();
    void SetrefCategoriesButtonRefrence(CategoriesButton* categoriesButton);
    // Shows the slider of `c` when it has one; other sliders stay as they are.
    void OpenSelectedCategoriSlider(Catergories c);
    void HideCategoiresSlider();
    void ResetSliderPossion();
    void ShowCategoriSlider();
    void HideAllSlider();

    CategoriesButton* HighlightedButton() const { return refCategoriesButton.get(); }

protected:
    void Awake() override;
};

}  // namespace kinora
