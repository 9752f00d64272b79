#pragma once
// The parent setter of the overlays. Registers itself as the single instance when its object is created; everything else
// is its base's.
#include "system/packages/AssetBundleParentSetter.h"

namespace kinora {

class OverlayParentSetter : public kn::ComponentBase<OverlayParentSetter, AssetBundleParentSetter> {
public:
    static inline kn::Ref<OverlayParentSetter> instance;
    std::string TypeName() const override { return "OverlayParentSetter"; }

protected:
    void Awake() override;
};

}  // namespace kinora
