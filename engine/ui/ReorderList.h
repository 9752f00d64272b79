#pragma once
// Drag-to-reorder for the children of its object: pressing on a child (or anything inside it)
// and dragging moves that child with the pointer; at the release the children are put in the
// order of their positions along the axis (left to right, or top to bottom) and moved onto the
// places the children had before the drag, in that order. Only the order of the children
// changes; what it means is the owner's business (it reads the children after the drag). The
// `onReordered` control handlers run after a drag that changed the order.
#include <string>
#include <vector>

#include "engine/render/Affine2D.h"
#include "engine/scene/Component.h"
#include "engine/ui/PointerInput.h"

namespace kn {

class ReorderList : public ComponentBase<ReorderList>,
                    public IBeginDragHandler,
                    public IDragHandler,
                    public IEndDragHandler {
public:
    enum class Axis { Horizontal, Vertical };
    struct Binding {
        Ref<Component> target;
        std::string handler;
    };

    std::string TypeName() const override { return "ReorderList"; }

    Axis axis = Axis::Horizontal;
    bool interactable = true;
    std::vector<Binding> onReordered;

    // The child being dragged, or none.
    GameObject* dragged() const { return dragged_.get(); }

    void OnBeginDrag(PointerEventData& event) override;
    void OnDrag(PointerEventData& event) override;
    void OnEndDrag(PointerEventData& event) override;

protected:
    void OnCloned(const CloneMap& map) override;

private:
    Ref<GameObject> dragged_;
    Vec2 grabWorld_;                 // the dragged child's world position at the begin
    Vec2 grabPointer_;               // the press point in layer pixels
    std::vector<Vec2> slots_;        // anchored positions of the children at the begin, in order
    std::vector<Ref<GameObject>> before_;
};

}  // namespace kn
