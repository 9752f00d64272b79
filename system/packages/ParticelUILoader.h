#pragma once
// The component loader of the particle effects' panel copy. Registers itself as the single instance when its object is created; everything else
// is its base's.
#include "system/packages/BaseComponetsLoader.h"

namespace kinora {

class ParticelUILoader : public kn::ComponentBase<ParticelUILoader, BaseComponetsLoader> {
public:
    static inline kn::Ref<ParticelUILoader> instance;
    std::string TypeName() const override { return "ParticelUILoader"; }

protected:
    void Awake() override;
};

}  // namespace kinora
