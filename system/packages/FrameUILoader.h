#pragma once
// The component loader of the frames' panel copy. Registers itself as the single instance when its object is created; everything else
// is its base's.
#include "system/packages/BaseComponetsLoader.h"

namespace kinora {

class FrameUILoader : public kn::ComponentBase<FrameUILoader, BaseComponetsLoader> {
public:
    static inline kn::Ref<FrameUILoader> instance;
    std::string TypeName() const override { return "FrameUILoader"; }

protected:
    void Awake() override;
};

}  // namespace kinora
