#pragma once
// Marks the equalizer buttons of the equalizer panel; it has no behaviour of its own.
#include "engine/scene/Component.h"

namespace kinora {

class EqulizerUIButton : public kn::ComponentBase<EqulizerUIButton> {
public:
    std::string TypeName() const override { return "EqulizerUIButton"; }
};

}  // namespace kinora
