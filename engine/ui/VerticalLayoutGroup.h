#pragma once
// Places the active children of its object (those with a RectTransform) in a column, top to
// bottom in sibling order, each at its own size, horizontally centred, starting `paddingTop`
// below the object's top edge. A child that is switched off leaves no gap: the ones below move
// up. Arranged every frame after the routines (late update), and at once on Arrange().
#include "engine/scene/Component.h"

namespace kn {

class VerticalLayoutGroup : public ComponentBase<VerticalLayoutGroup> {
public:
    std::string TypeName() const override { return "VerticalLayoutGroup"; }

    float spacing = 0.0f;  // layer units between neighbours
    float paddingTop = 0.0f;

    void Arrange();

protected:
    void LateUpdate() override { Arrange(); }
};

}  // namespace kn
