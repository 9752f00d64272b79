#pragma once
// The package loader of the overlays. Registers itself as the single instance when its object is created; everything else
// is its base's.
#include "system/packages/BaseAssetBundleLoader.h"

namespace kinora {

class OverlayAssetLoader : public kn::ComponentBase<OverlayAssetLoader, BaseAssetBundleLoader> {
public:
    static inline kn::Ref<OverlayAssetLoader> instance;
    std::string TypeName() const override { return "OverlayAssetLoader"; }

protected:
    void Awake() override;
};

}  // namespace kinora
