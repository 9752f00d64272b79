#pragma once
// Dragging an object around the screen: it moves with the pointer, but a move that would put
// any corner of its rectangle outside its layer's target (0, 0 … width, height, in pixels) is
// undone, so the object never leaves the screen.
#include <string>

#include "engine/scene/Component.h"
#include "engine/ui/PointerInput.h"

namespace kinora {

class PlayerScript : public kn::ComponentBase<PlayerScript>, public kn::IBeginDragHandler, public kn::IDragHandler {
public:
    std::string TypeName() const override { return "PlayerScript"; }

    kn::Vec2 lastMousePosition;  // the pointer at the previous drag event, screen pixels

    void OnBeginDrag(kn::PointerEventData& event) override;
    void OnDrag(kn::PointerEventData& event) override;
};

}  // namespace kinora
