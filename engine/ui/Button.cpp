/*
 * Turns a tap into calls of named control handlers. A pointer click and the button's own "OnClick"
 * handler both end in Click, which checks IsInteractable first, then runs the bindings in order
 * or, with none, the default handler of a component on the same object. A handler that throws a
 * std::exception is logged and does not stop the bindings after it.
 */
#include "engine/ui/Button.h"

#include <exception>

#include "engine/log/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Graphic.h"

namespace kn {

Button::Button() { RegisterTap(); }

// The settings and bindings are copied, but the tap handler is registered anew so that it calls
// this button and not the source.
Button::Button(const Button& other)
    : ComponentBase<Button>(other), interactable(other.interactable), onClick(other.onClick) {
    RegisterTap();
}

void Button::RegisterTap() {
    // Registered per object, since the handler captures this button.
    RegisterControlHandler("OnClick", [this] { Click(); });
}

void Button::AddHandler(Component* target, std::string handler) {
    onClick.push_back({Ref<Component>(target), std::move(handler)});
}

bool Button::IsInteractable() const {
    if (!interactable) return false;
    for (GameObject* o = gameObject(); o; o = o->parent()) {
        auto* group = o->GetComponent<CanvasGroup>();
        if (!group || !group->isActiveAndEnabled()) continue;
        if (!group->interactable) return false;
        // Tested after the group's own flag, so a group that ignores its parents can still switch
        // the button off itself.
        if (group->ignoreParentGroups) break;
    }
    return true;
}

void Button::Click() {
    if (!IsInteractable()) return;
    // A handler may change the bindings (or destroy this button, which takes effect later).
    const std::vector<Binding> bindings = onClick;
    // Taken before a handler runs, so later error messages can still name the button.
    const std::string name = gameObject() ? gameObject()->name() : std::string("?");
    if (bindings.empty()) {
        GameObject* o = gameObject();
        for (size_t i = 0; o && i < o->components().size(); ++i) {
            Component* c = o->components()[i].get();
            if (c == this || !c->FindControlHandler(kDefaultHandler)) continue;
            // Runs a copy, so the call does not depend on the registered handler staying in place.
            std::function<void()> run = *c->FindControlHandler(kDefaultHandler);
            try {
                run();
            } catch (const std::exception& e) {
                Log::Error("button '" + name + "': " + kDefaultHandler + " failed: " + e.what());
            }
            return;
        }
        Log::Error("button '" + name + "': no bindings and no " + kDefaultHandler + " on its object");
        return;
    }
    for (const Binding& b : bindings) {
        Component* target = b.target.get();
        const std::function<void()>* handler = target ? target->FindControlHandler(b.handler) : nullptr;
        if (!handler) {
            Log::Error("button '" + name + "': no control handler " + b.handler +
                       (target ? " on " + target->ToString() : std::string(" (its target is gone)")));
            continue;
        }
        std::function<void()> run = *handler;
        try {
            run();
        } catch (const std::exception& e) {
            Log::Error("button '" + name + "': " + b.handler + " failed: " + e.what());
        }
    }
}

void Button::OnPointerClick(PointerEventData&) { Click(); }

// The copy constructor leaves the targets as they were in the source; this step points them at the
// copied components.
void Button::OnCloned(const CloneMap& map) {
    for (Binding& b : onClick) b.target = map.Remap(b.target);
}

}  // namespace kn
