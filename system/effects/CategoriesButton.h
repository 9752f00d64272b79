#pragma once
// A particle category button on the category bar: a tap highlights it (hiding the previous
// category's highlight) and opens its category's slider. A category without a slider
// (Recent, Favorite, ...) highlights itself and opens nothing.
#include <string>

#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"
#include "system/effects/Catergories.h"

namespace kn {
class UiText;
}

namespace kinora {

class CategoriesButton : public kn::ComponentBase<CategoriesButton> {
public:
    CategoriesButton();
    CategoriesButton(const CategoriesButton& other);
    std::string TypeName() const override { return "CategoriesButton"; }

    Catergories categoriesType = Catergories::Recent;
    kn::Ref<kn::UiText> categorieUIText;
    kn::Ref<kn::GameObject> borderImage;

    void OnButtonClick();
    void HideBorder();

protected:
    void Start() override;  // the label shows the value name ("General")
    void OnCloned(const kn::CloneMap& map) override;
};

}  // namespace kinora
