#pragma once
// The component loader of the frames' scene copy. Registers itself as the single instance when its object is created; everything else
// is its base's.
#include "system/packages/BaseComponetsLoader.h"

namespace kinora {

class FrameLoader : public kn::ComponentBase<FrameLoader, BaseComponetsLoader> {
public:
    static inline kn::Ref<FrameLoader> instance;
    std::string TypeName() const override { return "FrameLoader"; }

protected:
    void Awake() override;
};

}  // namespace kinora
