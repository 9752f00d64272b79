#pragma once
// A scroll view: a viewport rectangle showing part of a larger content rectangle. The scroll
// position is normalised per axis: horizontally 0 shows the content's left edge at the
// viewport's left edge, 1 its right edge at the viewport's right edge (vertically 0 is the
// bottom). Content no larger than the viewport along an axis reads 0 and does not move.
// Setting a position moves the content; values outside 0 … 1 are kept (content pulled past
// its edge), as the caller asks.
#include "engine/scene/Component.h"
#include "engine/ui/RectTransform.h"

namespace kn {

class ScrollRect : public ComponentBase<ScrollRect> {
public:
    std::string TypeName() const override { return "ScrollRect"; }

    Ref<RectTransform> content;   // the scrolled rectangle, usually a child of the viewport
    Ref<RectTransform> viewport;  // none: this object's own rectangle
    bool horizontal = true;
    bool vertical = false;

    // Both in the viewport's local space (layer units, relative to its pivot). The content's
    // is the bounding box of its rectangle; a layout group on the content is arranged first,
    // so a strip filled this frame reads its new width.
    LayoutRect ContentRect() const;
    LayoutRect ViewRect() const;

    float horizontalNormalizedPosition() const;
    void SetHorizontalNormalizedPosition(float value);
    float verticalNormalizedPosition() const;
    void SetVerticalNormalizedPosition(float value);

protected:
    void OnCloned(const CloneMap& map) override;

private:
    RectTransform* View() const;
    void MoveContent(Vec2 deltaInViewport);
};

}  // namespace kn
