#pragma once
// The in-app editor of the equalizer text (opened by the text button while a background video
// shows). A popup view: pushed, fade started, shown at full opacity at once. Confirming writes
// the whole typed text (it is never shortened) into the current equalizer effect's first text
// and raises OnThemeTextChanged once; cancelling changes nothing; both close the view and
// empty the field. CheckLimit, called by the field on each change, warns above 14 characters.
#include "engine/ui/InputField.h"
#include "system/text/ThemeTextChanged.h"
#include "system/views/UIView.h"

namespace kinora {

class ViewEditText : public kn::ComponentBase<ViewEditText, UIView> {
public:
    std::string TypeName() const override { return "ViewEditText"; }
    static inline kn::Ref<ViewEditText> instance;
    static inline ThemeTextChanged OnThemeTextChanged;
    static constexpr size_t kLengthLimit = 14;

    kn::Ref<kn::InputField> text_InputField;

    void Show() override;
    void Hide() override { UIView::Hide(); }
    void OnNoButton();
    void OnTextEditDone();
    void OnTextEditCancle();
    void OnHomeButton();
    void InvokeTextChanged();
    void CheckLimit();

protected:
    void Init() override;
    void OnCloned(const kn::CloneMap& map) override;
};

}  // namespace kinora
