#pragma once
// The component loader of the overlays' panel copy. Registers itself as the single instance when its object is created; everything else
// is its base's.
#include "system/packages/BaseComponetsLoader.h"

namespace kinora {

class OverlayUILoader : public kn::ComponentBase<OverlayUILoader, BaseComponetsLoader> {
public:
    static inline kn::Ref<OverlayUILoader> instance;
    std::string TypeName() const override { return "OverlayUILoader"; }

protected:
    void Awake() override;
};

}  // namespace kinora
