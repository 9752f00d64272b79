/*
 * Moves an object by the pointer's travel since the previous drag event, then checks the moved
 * rectangle against the layer and takes the whole step back if it sticks out.
 */
#include "system/views/PlayerScript.h"

#include "engine/scene/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"

namespace kinora {

void PlayerScript::OnBeginDrag(kn::PointerEventData& event) { lastMousePosition = event.position; }

void PlayerScript::OnDrag(kn::PointerEventData& event) {
    auto* rect = gameObject()->GetComponent<kn::RectTransform>();
    kn::Canvas* layer = gameObject()->GetComponentInParent<kn::Canvas>();
    if (rect && layer && event.input) {
        const kn::Vec2 before = rect->anchoredPosition;
        // Both points are converted to layer pixels so that their difference can be added to the
        // world position.
        const kn::Vec2 a = event.input->ScreenToLayerPixels(*layer, lastMousePosition);
        const kn::Vec2 b = event.input->ScreenToLayerPixels(*layer, event.position);
        const kn::Vec2 world = rect->WorldPosition();
        rect->SetWorldPosition({world.x + b.x - a.x, world.y + b.y - a.y});
        const kn::LayoutRect r = rect->rect();
        // Taken after the move, so the corners tested are those of the new place, with rotation
        // and scale included. A corner exactly on the edge is still inside.
        const kn::Affine2D toWorld = rect->LocalToWorld();
        const kn::Vec2 size = layer->targetSize();
        bool inside = true;
        for (kn::Vec2 corner : {kn::Vec2{r.x, r.y}, kn::Vec2{r.x + r.width, r.y}, kn::Vec2{r.x, r.y + r.height},
                                kn::Vec2{r.x + r.width, r.y + r.height}}) {
            const kn::Vec2 p = toWorld.Apply(corner);
            if (p.x < 0.0f || p.y < 0.0f || p.x > size.x || p.y > size.y) inside = false;
        }
        if (!inside) rect->anchoredPosition = before;
    }
    // Updated after a refused step too, so that travel is dropped and not added to the next one.
    lastMousePosition = event.position;
}

}  // namespace kinora
