#pragma once
// The component loader of the overlays' scene copy. Registers itself as the single instance when its object is created; everything else
// is its base's.
#include "system/packages/BaseComponetsLoader.h"

namespace kinora {

class OverlayLoader : public kn::ComponentBase<OverlayLoader, BaseComponetsLoader> {
public:
    static inline kn::Ref<OverlayLoader> instance;
    std::string TypeName() const override { return "OverlayLoader"; }

protected:
    void Awake() override;
};

}  // namespace kinora
