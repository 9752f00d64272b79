#pragma once
// Places the active children of its object (those with a RectTransform) in a row, left to
// right in sibling order, each at its own size, vertically centred between the paddings. With
// `fitWidth` the object's own width follows the row (paddings, children and spacings), so a
// scroll view over it scrolls exactly the row. Arranged every frame after the routines (late
// update), and at once on Arrange() for callers that measure in between.
#include "engine/scene/Component.h"

namespace kn {

class HorizontalLayoutGroup : public ComponentBase<HorizontalLayoutGroup> {
public:
    std::string TypeName() const override { return "HorizontalLayoutGroup"; }

    float spacing = 0.0f;  // layer units between neighbours
    float paddingLeft = 0.0f, paddingRight = 0.0f, paddingTop = 0.0f, paddingBottom = 0.0f;
    bool fitWidth = true;

    void Arrange();
    // Width of the row as arranged: paddings, active children and the spacings between them.
    float RowWidth() const;

protected:
    void LateUpdate() override { Arrange(); }
};

}  // namespace kn
