#pragma once
// Owns the stack of open views. When the scene starts (after every object's creation) it makes
// the stack empty, hides the views (exit, animation, text editor, editing screen, warning,
// quality, in that order) and shows `initView` through ChangeView. Stacked views push
// themselves in their Show; callers pop. Single instance, reached through `instance`.
#include <string>
#include <vector>

#include "engine/scene/Component.h"
#include "engine/scene/RuntimeState.h"
#include "system/views/UIView.h"

namespace kinora {

class ViewController : public kn::ComponentBase<ViewController> {
public:
    std::string TypeName() const override { return "ViewController"; }
    static inline kn::Ref<ViewController> instance;

    kn::Ref<UIView> animationView, initView, exitView, editTextView, animationUIView, warningView, qualityView;
    kn::Ref<UIView> currentView;
    kn::RuntimeState<std::vector<kn::Ref<UIView>>> stackUIList;  // bottom first

    void ChangeView(UIView* targetView);

    void Push(UIView* view);
    // The top view, removed; none when the stack is empty.
    UIView* Pop();
    UIView* Peek() const;
    bool Empty() const { return stackUIList.empty(); }
    // Scene-object names from bottom to top (tests, host scripts).
    std::vector<std::string> StackNames() const;

protected:
    void Awake() override { instance = this; }
    void Start() override;
    void OnCloned(const kn::CloneMap& map) override;
};

}  // namespace kinora
