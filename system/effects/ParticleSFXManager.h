#pragma once
// The particle effect manager: shows one particle effect object at a time; showing one hides the theme's default particle effect. Deselecting also hides the highlighted button's border.
// Single instance, reached through `instance`.
#include "system/effects/BaseManager.h"

namespace kinora {

class ParticleSFXManager : public kn::ComponentBase<ParticleSFXManager, BaseManager> {
public:
    std::string TypeName() const override { return "ParticleSFXManager"; }

    static inline kn::Ref<ParticleSFXManager> instance;  // set when the object is created

    void ApplyEffect(const std::string& effect) override;
    void DeSelectPreviousEffect() override;
protected:
    void Awake() override { instance = this; }
};

}  // namespace kinora
