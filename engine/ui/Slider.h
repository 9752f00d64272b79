#pragma once
// A horizontal slider: a value between minValue and maxValue, set by code or by pressing and
// dragging along the slider's own rectangle (left is the minimum). Each change of the value
// runs the named control handlers it is bound to, in binding order; they read the new value
// from the slider (`SetParticleSpeed` reads `particleSpeedSlider->value()`). Setting the value
// it already has runs nothing; ranges and values are clamped (and rounded with wholeNumbers).
//
// `fillRect` (stretched from the left edge to the value) and `handleRect` (its anchors placed
// at the value) are the optional visuals. Not interactable (its own flag, or a CanvasGroup
// above it, as for buttons): pointers change nothing, code still can.
#include <string>
#include <vector>

#include "engine/scene/Component.h"
#include "engine/ui/PointerInput.h"

namespace kn {

class RectTransform;

class Slider : public ComponentBase<Slider>, public IPointerDownHandler, public IDragHandler {
public:
    struct Binding {
        Ref<Component> target;
        std::string handler;  // a control handler of `target`
    };

    std::string TypeName() const override { return "Slider"; }

    bool interactable = true;
    bool wholeNumbers = false;
    Ref<RectTransform> fillRect;
    Ref<RectTransform> handleRect;
    std::vector<Binding> onValueChanged;

    float minValue() const { return min_; }
    float maxValue() const { return max_; }
    // Sets the range; the value is clamped into it (reported when that changes it).
    void SetRange(float min, float max);
    float value() const { return value_; }
    void SetValue(float value);
    void SetValueWithoutNotify(float value);
    float normalizedValue() const;
    void AddHandler(Component* target, std::string handler);
    bool IsInteractable() const;

    void OnPointerDown(PointerEventData& event) override;
    void OnDrag(PointerEventData& event) override;

protected:
    void Awake() override;
    void OnCloned(const CloneMap& map) override;

private:
    float Clamp(float v) const;
    void UpdateVisuals();
    void FromPointer(const PointerEventData& event);
    void Notify();

    float min_ = 0.0f, max_ = 1.0f, value_ = 0.0f;
};

}  // namespace kn
