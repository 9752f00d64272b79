#pragma once
// The component loader of the equalizers' panel copy. Registers itself as the single instance when its object is created; everything else
// is its base's.
#include "system/packages/BaseComponetsLoader.h"

namespace kinora {

class EqulizerUILoader : public kn::ComponentBase<EqulizerUILoader, BaseComponetsLoader> {
public:
    static inline kn::Ref<EqulizerUILoader> instance;
    std::string TypeName() const override { return "EqulizerUILoader"; }

protected:
    void Awake() override;
};

}  // namespace kinora
