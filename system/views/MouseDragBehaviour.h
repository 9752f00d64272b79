#pragma once
// Dragging an effect object (an equalizer, say) with the finger, inside bounds that depend on
// the slide menu: measured in the local space of the editing screen's base layer, the object
// follows only to points strictly inside −200 < x < 200, −900 < y < 900 with the menu closed,
// −100 < x < 100, −350 < y < 900 with it open (or absent); elsewhere it stays where it is. Each
// activation puts it back where it was created.
#include <string>

#include "engine/scene/Component.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/PointerInput.h"
#include "engine/ui/RectTransform.h"

namespace kinora {

class MouseDragBehaviour : public kn::ComponentBase<MouseDragBehaviour>,
                           public kn::IDragHandler,
                           public kn::IEndDragHandler {
public:
    std::string TypeName() const override { return "MouseDragBehaviour"; }

    kn::Ref<kn::Canvas> parentCanvasOfImageToMove;
    kn::Vec2 initPosition;  // anchored position when created

    // Whether the layer-local point (x, y) is inside the bounds for the menu's state.
    static bool Inside(float x, float y, bool menuOpen);

    void OnDrag(kn::PointerEventData& event) override;
    void OnEndDrag(kn::PointerEventData& event) override;

protected:
    void Awake() override;
    void OnEnable() override;

private:
    kn::Ref<kn::RectTransform> rect_;
};

}  // namespace kinora
