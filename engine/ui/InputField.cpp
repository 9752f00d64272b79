/*
 * Edits a UTF-8 string at its end, in whole code points, and reports the changes. SetText, Insert
 * and Backspace store the new text and then call Changed, which updates the shown elements before
 * running the handlers. Focus and Submit open and close the editing state.
 */
#include "engine/ui/InputField.h"

#include <exception>

#include "engine/log/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/UiText.h"

namespace kn {
namespace {

// In UTF-8 the bytes after the first of a code point have 10 as their top two bits.
bool Continuation(unsigned char c) { return (c & 0xC0u) == 0x80u; }

// Bytes of the first `count` code points of `text`.
size_t PrefixBytes(std::string_view text, size_t count) {
    size_t i = 0, n = 0;
    while (i < text.size() && n < count) {
        // Takes a lead byte and then its continuation bytes, so a cut does not split a valid code
        // point: two code points of "né!" are 3 bytes.
        ++i;
        while (i < text.size() && Continuation(static_cast<unsigned char>(text[i]))) ++i;
        ++n;
    }
    return i;
}

}  // namespace

size_t InputField::CharacterCount(std::string_view text) {
    size_t n = 0;
    for (char c : text)
        if (!Continuation(static_cast<unsigned char>(c))) ++n;
    return n;
}

void InputField::SetText(std::string_view text) {
    std::string next(text);
    if (characterLimit > 0) next.resize(PrefixBytes(next, static_cast<size_t>(characterLimit)));
    // Compared after the cut, so setting text that is cut back to the present one runs no
    // handlers.
    if (next == text_) return;
    text_ = std::move(next);
    Changed();
}

void InputField::Insert(std::string_view typed) {
    if (!interactable || typed.empty()) return;
    std::string next = text_;
    if (characterLimit > 0) {
        const size_t have = CharacterCount(text_);
        // The test keeps the unsigned subtraction from wrapping when the limit was lowered below
        // the present length. A limit of 5 with 3 characters leaves room for 2.
        const size_t room = have >= static_cast<size_t>(characterLimit) ? 0 : static_cast<size_t>(characterLimit) - have;
        typed = typed.substr(0, PrefixBytes(typed, room));
    }
    // At the limit the cut leaves nothing, and no change is reported.
    if (typed.empty()) return;
    next.append(typed);
    text_ = std::move(next);
    Changed();
}

void InputField::Backspace() {
    if (!interactable || text_.empty()) return;
    // Steps back from the last byte to the lead byte of its code point, and cuts there.
    size_t end = text_.size() - 1;
    while (end > 0 && Continuation(static_cast<unsigned char>(text_[end]))) --end;
    text_.resize(end);
    Changed();
}

void InputField::Focus() {
    if (interactable) focused_ = true;
}

void InputField::Submit() {
    if (!focused_) return;
    // Cleared before the handlers run, so a handler that calls Submit does not end the editing
    // twice.
    focused_ = false;
    Run(onEndEdit, "end of editing");
}

void InputField::OnPointerClick(PointerEventData&) { Focus(); }

void InputField::Changed() {
    Refresh();
    Run(onValueChanged, "change");
}

void InputField::Refresh() {
    if (UiText* t = textComponent.get()) t->text = text_;
    if (GameObject* p = placeholder.get()) p->SetActive(text_.empty());
}

void InputField::Run(const std::vector<Binding>& list, const char* what) {
    // A handler may change the list it was started from, so the loop walks a copy.
    const std::vector<Binding> bindings = list;
    for (const Binding& b : bindings) {
        Component* target = b.target.get();
        const std::function<void()>* handler = target ? target->FindControlHandler(b.handler) : nullptr;
        if (!handler) {
            Log::Error(std::string("input field ") + what + ": no control handler " + b.handler);
            continue;
        }
        std::function<void()> run = *handler;
        try {
            run();
        } catch (const std::exception& e) {
            Log::Error("input field: " + b.handler + " failed: " + e.what());
        }
    }
}

// Gives the text element and placeholder their right state before the first edit.
void InputField::Awake() { Refresh(); }

// Clears up the references copied from the source, so that a cloned field drives its own elements.
void InputField::OnCloned(const CloneMap& map) {
    textComponent = map.Remap(textComponent);
    placeholder = map.Remap(placeholder);
    for (Binding& b : onValueChanged) b.target = map.Remap(b.target);
    for (Binding& b : onEndEdit) b.target = map.Remap(b.target);
}

}  // namespace kn
