#pragma once
// The parent setter of the equalizers. Registers itself as the single instance when its object is created; everything else
// is its base's.
#include "system/packages/AssetBundleParentSetter.h"

namespace kinora {

class EqualizerParentSetter : public kn::ComponentBase<EqualizerParentSetter, AssetBundleParentSetter> {
public:
    static inline kn::Ref<EqualizerParentSetter> instance;
    std::string TypeName() const override { return "EqualizerParentSetter"; }

protected:
    void Awake() override;
};

}  // namespace kinora
