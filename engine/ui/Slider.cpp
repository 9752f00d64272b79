/*
 * Holds a value within a range, shows it through the anchors of a fill and a handle, and lets a
 * pointer set it. Presses and drags are turned into a fraction of the slider's width and go
 * through SetValue, the same path code uses, which clamps, redraws and then runs the bound
 * handlers if the value changed.
 */
#include "engine/ui/Slider.h"

#include <algorithm>
#include <cmath>
#include <exception>

#include "engine/log/Log.h"
#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"

namespace kn {

float Slider::Clamp(float v) const {
    // NaN would pass through std::clamp unchanged; infinities of either sign also land on the
    // minimum.
    if (!std::isfinite(v)) v = min_;
    v = std::clamp(v, min_, max_);
    return wholeNumbers ? std::round(v) : v;
}

void Slider::SetRange(float min, float max) {
    if (!std::isfinite(min) || !std::isfinite(max)) return;
    min_ = std::min(min, max);
    max_ = std::max(min, max);
    // Clamps the current value to the new bounds, which can run the handlers: a value of 8 becomes
    // 5 when the range shrinks to 0 … 5.
    SetValue(value_);
}

void Slider::SetValue(float value) {
    const float v = Clamp(value);
    // The visuals still need refreshing, as a new range moves the fill: 5 is half of 0 … 10 but a
    // quarter of 0 … 20. Stopping here also ends the recursion when a handler sets the same value
    // again.
    if (v == value_) {
        UpdateVisuals();
        return;
    }
    value_ = v;
    UpdateVisuals();
    Notify();
}

void Slider::SetValueWithoutNotify(float value) {
    value_ = Clamp(value);
    UpdateVisuals();
}

float Slider::normalizedValue() const { return max_ > min_ ? (value_ - min_) / (max_ - min_) : 0.0f; }

void Slider::AddHandler(Component* target, std::string handler) {
    onValueChanged.push_back({Ref<Component>(target), std::move(handler)});
}

bool Slider::IsInteractable() const {
    if (!interactable) return false;
    for (GameObject* o = gameObject(); o; o = o->parent()) {
        auto* group = o->GetComponent<CanvasGroup>();
        if (!group || !group->isActiveAndEnabled()) continue;
        if (!group->interactable) return false;
        // Checked after the group's own flag, so a group that ignores its parents can still block
        // the slider itself.
        if (group->ignoreParentGroups) break;
    }
    return true;
}

void Slider::UpdateVisuals() {
    const float n = normalizedValue();
    if (RectTransform* fill = fillRect.get()) {
        // Only the x anchors follow the value; the y anchors keep their layout.
        fill->anchorMin = {0.0f, fill->anchorMin.y};
        fill->anchorMax = {n, fill->anchorMax.y};
    }
    if (RectTransform* handle = handleRect.get()) {
        handle->anchorMin = {n, handle->anchorMin.y};
        handle->anchorMax = {n, handle->anchorMax.y};
    }
}

void Slider::Notify() {
    const std::vector<Binding> bindings = onValueChanged;  // a handler may change them
    const std::string name = gameObject() ? gameObject()->name() : std::string("?");
    for (const Binding& b : bindings) {
        Component* target = b.target.get();
        const std::function<void()>* handler = target ? target->FindControlHandler(b.handler) : nullptr;
        if (!handler) {
            Log::Error("slider '" + name + "': no control handler " + b.handler);
            continue;
        }
        // A copy keeps the callable alive while it runs, even if the handler replaces its own
        // registration.
        std::function<void()> run = *handler;
        // A handler that throws a std::exception is logged and the remaining ones still run.
        try {
            run();
        } catch (const std::exception& e) {
            Log::Error("slider '" + name + "': " + b.handler + " failed: " + e.what());
        }
    }
}

void Slider::FromPointer(const PointerEventData& event) {
    if (!IsInteractable()) return;
    auto* rect = gameObject()->GetComponent<RectTransform>();
    PointerInput* input = event.input;
    Vec2 local;
    if (!rect || !input || !input->ScreenToLocal(*rect, event.position, local)) return;
    const LayoutRect r = rect->rect();
    if (r.width <= 0.0f) return;
    // Pins a drag beyond either end to that end. For a rectangle from -100 to 100, local x = 50
    // gives 0.75, which in a range of 0 … 10 is 7.5, or 8 with wholeNumbers.
    const float n = std::clamp((local.x - r.x) / r.width, 0.0f, 1.0f);
    SetValue(min_ + n * (max_ - min_));
}

void Slider::OnPointerDown(PointerEventData& event) { FromPointer(event); }
void Slider::OnDrag(PointerEventData& event) { FromPointer(event); }

void Slider::Awake() { UpdateVisuals(); }

void Slider::OnCloned(const CloneMap& map) {
    fillRect = map.Remap(fillRect);
    handleRect = map.Remap(handleRect);
    for (Binding& b : onValueChanged) b.target = map.Remap(b.target);
}

}  // namespace kn
