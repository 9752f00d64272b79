#pragma once
// The parent setter of the frames. Registers itself as the single instance when its object is created; everything else
// is its base's.
#include "system/packages/AssetBundleParentSetter.h"

namespace kinora {

class FrameParentSetter : public kn::ComponentBase<FrameParentSetter, AssetBundleParentSetter> {
public:
    static inline kn::Ref<FrameParentSetter> instance;
    std::string TypeName() const override { return "FrameParentSetter"; }

protected:
    void Awake() override;
};

}  // namespace kinora
