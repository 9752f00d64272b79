#pragma once
// The component loader of the particle effects' scene copy. Registers itself as the single instance when its object is created; everything else
// is its base's.
#include "system/packages/BaseComponetsLoader.h"

namespace kinora {

class ParticleLoader : public kn::ComponentBase<ParticleLoader, BaseComponetsLoader> {
public:
    static inline kn::Ref<ParticleLoader> instance;
    std::string TypeName() const override { return "ParticleLoader"; }

protected:
    void Awake() override;
};

}  // namespace kinora
