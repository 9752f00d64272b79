#pragma once
// An equalizer category button: a tap shows the EqualizerCategory child named like this
// button's object; nothing is hidden, so earlier categories stay shown.
#include "engine/scene/Component.h"

namespace kn {
class UiText;
}

namespace kinora {

class EqualiZerCategoryButton : public kn::ComponentBase<EqualiZerCategoryButton> {
public:
    EqualiZerCategoryButton();
    EqualiZerCategoryButton(const EqualiZerCategoryButton& other);
    std::string TypeName() const override { return "EqualiZerCategoryButton"; }

    kn::Ref<kn::UiText> categorieUIText;

    void OnButtonClick();

protected:
    void Start() override;  // the label shows the button's name
    void OnCloned(const kn::CloneMap& map) override;
};

}  // namespace kinora
