#pragma once
// The package loader of the equalizers. Registers itself as the single instance when its object is created; everything else
// is its base's.
#include "system/packages/BaseAssetBundleLoader.h"

namespace kinora {

class EqualizerAssetLoader : public kn::ComponentBase<EqualizerAssetLoader, BaseAssetBundleLoader> {
public:
    static inline kn::Ref<EqualizerAssetLoader> instance;
    std::string TypeName() const override { return "EqualizerAssetLoader"; }

protected:
    void Awake() override;
};

}  // namespace kinora
