#pragma once
// A single-line text input. Typed text arrives through Insert (the window's text input, a
// host's keyboard) while the field is focused: a tap on it focuses it, Submit or a tap
// elsewhere (Deactivate) ends editing. With characterLimit > 0 the text never holds more than
// that many characters (code points): a longer insertion or SetText is cut there. Every change
// of the text runs the `onValueChanged` control handlers, the end of editing `onEndEdit`;
// both read the text from the field. The text element shows the text, or the placeholder
// element shows while it is empty.
#include <string>
#include <string_view>
#include <vector>

#include "engine/scene/Component.h"
#include "engine/ui/PointerInput.h"

namespace kn {

class UiText;

class InputField : public ComponentBase<InputField>, public IPointerClickHandler {
public:
    struct Binding {
        Ref<Component> target;
        std::string handler;
    };

    std::string TypeName() const override { return "InputField"; }

    int characterLimit = 0;  // 0: no limit
    bool interactable = true;
    Ref<UiText> textComponent;
    Ref<GameObject> placeholder;
    std::vector<Binding> onValueChanged;
    std::vector<Binding> onEndEdit;

    const std::string& text() const { return text_; }
    void SetText(std::string_view text);
    // Appends at the end (the field edits at its end only), cut at the limit.
    void Insert(std::string_view typed);
    // Removes the last character (code point).
    void Backspace();
    void Submit();
    void Deactivate() { Submit(); }
    bool isFocused() const { return focused_; }
    void Focus();

    void OnPointerClick(PointerEventData& event) override;

    // Code points in `text` (invalid bytes count one each).
    static size_t CharacterCount(std::string_view text);

protected:
    void Awake() override;
    void OnCloned(const CloneMap& map) override;

private:
    void Changed();
    void Refresh();
    void Run(const std::vector<Binding>& bindings, const char* what);

    std::string text_;
    bool focused_ = false;
};

}  // namespace kn
