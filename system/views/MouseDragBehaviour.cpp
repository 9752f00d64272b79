/*
 * Moves an object to the pointer while the pointer lies inside bounds chosen by the menu's state.
 * Awake records the rectangle and its starting position, which OnEnable restores and OnDrag relies
 * on.
 */
#include "system/views/MouseDragBehaviour.h"

#include "engine/log/Log.h"
#include "engine/scene/GameObject.h"
#include "system/views/SlideMenu.h"
#include "system/views/ViewAnimation.h"

namespace kinora {

// With the menu closed x = 150 is accepted, with it open refused; a point exactly on a bound
// counts as outside.
bool MouseDragBehaviour::Inside(float x, float y, bool menuOpen) {
    if (menuOpen) return -100.0f < x && x < 100.0f && -350.0f < y && y < 900.0f;
    return -200.0f < x && x < 200.0f && -900.0f < y && y < 900.0f;
}

void MouseDragBehaviour::Awake() {
    rect_ = gameObject()->GetComponent<kn::RectTransform>();
    if (rect_) initPosition = rect_->anchoredPosition;
}

void MouseDragBehaviour::OnEnable() {
    // Without a base view the layer set earlier stays in use.
    if (ViewAnimation* base = ViewAnimation::instance.get()) parentCanvasOfImageToMove = base->canvasRefrence;
    if (kn::RectTransform* rect = rect_.get()) rect->anchoredPosition = initPosition;
}

void MouseDragBehaviour::OnDrag(kn::PointerEventData& event) {
    kn::Canvas* layer = parentCanvasOfImageToMove.get();
    kn::RectTransform* rect = rect_.get();
    kn::RectTransform* layerRect = layer ? layer->gameObject()->GetComponent<kn::RectTransform>() : nullptr;
    if (!rect || !layerRect || !event.input) return;
    kn::Vec2 local;
    if (!event.input->ScreenToLocal(*layerRect, event.position, local)) return;
    const SlideMenu* menu = SlideMenu::instance.get();
    const bool open = !menu || menu->slideMenuState == SideMenuState::Open;
    if (!Inside(local.x, local.y, open)) return;
    // The bounds are tested in layer space but the position is set in world space, so the accepted
    // point is converted back first.
    rect->SetWorldPosition(layerRect->LocalToWorld().Apply(local));
}

void MouseDragBehaviour::OnEndDrag(kn::PointerEventData&) { kn::Log::Info("End Drag"); }

}  // namespace kinora
