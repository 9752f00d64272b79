#pragma once
// A plain show-by-name container driven by the equalizer category buttons: each tap shows the child named after its category; nothing is ever hidden.
// Single instance, reached through `instance`.
#include "system/effects/BaseManager.h"

namespace kinora {

class EqualizerCategory : public kn::ComponentBase<EqualizerCategory, BaseManager> {
public:
    std::string TypeName() const override { return "EqualizerCategory"; }

    static inline kn::Ref<EqualizerCategory> instance;  // set when the object is created

protected:
    void Awake() override { instance = this; }
};

}  // namespace kinora
