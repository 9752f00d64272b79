#pragma once
// The overlay manager: shows one overlay effect object at a time. Deselecting also hides the highlighted overlay button's border.
// Single instance, reached through `instance`.
#include "system/effects/BaseManager.h"

namespace kinora {

class OverlayManager : public kn::ComponentBase<OverlayManager, BaseManager> {
public:
    std::string TypeName() const override { return "OverlayManager"; }

    static inline kn::Ref<OverlayManager> instance;  // set when the object is created

    void DeSelectPreviousEffect() override;
protected:
    void Awake() override { instance = this; }
};

}  // namespace kinora
