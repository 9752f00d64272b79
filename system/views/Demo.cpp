/*
 * Copies the typed text into the label, then leaves the resizing to a routine that resumes one
 * frame later.
 */
#include "system/views/Demo.h"

#include "engine/scene/GameObject.h"

namespace kinora {

void Demo::done() {
    if (text && inputField) text->text = inputField->text();
    StartRoutine(Resize());
}

kn::Routine Demo::Resize() {
    co_await kn::NextFrame{};
    kn::RectTransform* target = rect.get();
    kn::UiText* shown = text.get();
    auto* textRect = shown ? shown->gameObject()->GetComponent<kn::RectTransform>() : nullptr;
    if (!target || !textRect) co_return;
    // The width set whatever the anchors span; the height stays.
    const float span = target->Size().x - target->sizeDelta.x;
    // Size().x is the anchor span plus sizeDelta.x, so a text 300 wide and a span of 200 store
    // 600, drawn as 800.
    target->sizeDelta.x = textRect->Size().x + 500.0f - span;
}

}  // namespace kinora
