#pragma once
// The frame manager: shows one frame effect object at a time. Deselecting also hides the highlighted frame button's border.
// Single instance, reached through `instance`.
#include "system/effects/BaseManager.h"

namespace kinora {

class FrameManager : public kn::ComponentBase<FrameManager, BaseManager> {
public:
    std::string TypeName() const override { return "FrameManager"; }

    static inline kn::Ref<FrameManager> instance;  // set when the object is created

    void DeSelectPreviousEffect() override;
protected:
    void Awake() override { instance = this; }
};

}  // namespace kinora
