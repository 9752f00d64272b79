#pragma once
// The component loader of the equalizers' scene copy. Registers itself as the single instance when its object is created; everything else
// is its base's.
#include "system/packages/BaseComponetsLoader.h"

namespace kinora {

class EqualizerLoader : public kn::ComponentBase<EqualizerLoader, BaseComponetsLoader> {
public:
    static inline kn::Ref<EqualizerLoader> instance;
    std::string TypeName() const override { return "EqualizerLoader"; }

protected:
    void Awake() override;
};

}  // namespace kinora
