#pragma once
// The parent setter of the particle effects. Registers itself as the single instance when its object is created; everything else
// is its base's.
#include "system/packages/AssetBundleParentSetter.h"

namespace kinora {

class ParticleParentSetter : public kn::ComponentBase<ParticleParentSetter, AssetBundleParentSetter> {
public:
    static inline kn::Ref<ParticleParentSetter> instance;
    std::string TypeName() const override { return "ParticleParentSetter"; }

protected:
    void Awake() override;
};

}  // namespace kinora
