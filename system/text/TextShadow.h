#pragma once
// A shadow copy of a text element: while active it follows ViewEditText's OnThemeTextChanged
// and then shows the current text of `parentText`. A change while it is inactive is missed
// until the next one.
#include "engine/scene/Component.h"
#include "engine/scene/RuntimeState.h"
#include "engine/ui/UiText.h"
#include "system/text/ThemeTextChanged.h"

namespace kinora {

class TextShadow : public kn::ComponentBase<TextShadow> {
public:
    std::string TypeName() const override { return "TextShadow"; }
    kn::Ref<kn::UiText> parentText;
    kn::Ref<kn::UiText> shadowText;  // its own, found before its first frame

    void SetShadowText();

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnCloned(const kn::CloneMap& map) override { parentText = map.Remap(parentText); }

private:
    kn::RuntimeState<ThemeTextChanged::Token> token_;
};

}  // namespace kinora
