#pragma once
// The package loader of the frames. Registers itself as the single instance when its object is created; everything else
// is its base's.
#include "system/packages/BaseAssetBundleLoader.h"

namespace kinora {

class FrameAssetLoader : public kn::ComponentBase<FrameAssetLoader, BaseAssetBundleLoader> {
public:
    static inline kn::Ref<FrameAssetLoader> instance;
    std::string TypeName() const override { return "FrameAssetLoader"; }

protected:
    void Awake() override;
};

}  // namespace kinora
