/*
 * Keeps two separate records of what is open: `currentView`, which ChangeView swaps, and the
 * stack, which views join from their own Show. Pop and Peek neither show nor hide a view, so
 * whoever pops one also has to hide it. References to destroyed views stay on the stack until Pop
 * reaches them, and the reading methods skip them.
 */
#include "system/views/ViewController.h"

#include "engine/scene/GameObject.h"

namespace kinora {

void ViewController::Start() {
    // Emptied before the initial view is shown: that view may push itself, and a later clear would
    // lose its entry.
    stackUIList.clear();
    for (const kn::Ref<UIView>* v : {&exitView, &animationView, &editTextView, &animationUIView, &warningView, &qualityView})
        if (UIView* view = v->get()) view->Hide();
    ChangeView(initView.get());
}

void ViewController::ChangeView(UIView* targetView) {
    if (UIView* current = currentView.get()) current->Hide();
    currentView = targetView;
    if (targetView) targetView->Show();
}

void ViewController::Push(UIView* view) { stackUIList.emplace_back(view); }

UIView* ViewController::Pop() {
    // A view destroyed while on the stack reads empty: it is dropped on the way.
    while (!stackUIList.empty()) {
        UIView* top = stackUIList.back().get();
        stackUIList.pop_back();
        if (top) return top;
    }
    return nullptr;
}

// Dead entries are passed over but not removed, so this can return null while Empty() is still
// false.
UIView* ViewController::Peek() const {
    for (auto it = stackUIList.rbegin(); it != stackUIList.rend(); ++it)
        if (UIView* v = it->get()) return v;
    return nullptr;
}

std::vector<std::string> ViewController::StackNames() const {
    std::vector<std::string> names;
    for (const auto& v : stackUIList)
        if (const UIView* view = v.get()) names.push_back(view->gameObject()->name());
    return names;
}

void ViewController::OnCloned(const kn::CloneMap& map) {
    for (kn::Ref<UIView>* v : {&animationView, &initView, &exitView, &editTextView, &animationUIView, &warningView, &qualityView})
        *v = map.Remap(*v);
}

}  // namespace kinora
