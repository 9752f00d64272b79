#pragma once
// The package loader of the particle effects. Registers itself as the single instance when its object is created; everything else
// is its base's.
#include "system/packages/BaseAssetBundleLoader.h"

namespace kinora {

class ParticleAssetLoader : public kn::ComponentBase<ParticleAssetLoader, BaseAssetBundleLoader> {
public:
    static inline kn::Ref<ParticleAssetLoader> instance;
    std::string TypeName() const override { return "ParticleAssetLoader"; }

protected:
    void Awake() override;
};

}  // namespace kinora
