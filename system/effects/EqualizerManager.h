#pragma once
// The equalizer manager: shows one equalizer effect object at a time. Showing one remembers it
// as `refEffectObject`, hides the theme's default equalizer and lets the editing screen decide
// on its text button from the effect's text list. Deselecting also hides the highlighted
// button's border. Single instance, reached through `instance`.
#include "system/effects/BaseManager.h"

namespace kinora {

class EqualizerManager : public kn::ComponentBase<EqualizerManager, BaseManager> {
public:
    std::string TypeName() const override { return "EqualizerManager"; }

    static inline kn::Ref<EqualizerManager> instance;  // set when the object is created

    kn::Ref<kn::GameObject> refEffectObject;  // the equalizer shown last

    void ApplyEffect(const std::string& effect) override;
    void DeSelectPreviousEffect() override;
    // The equalizer shown last, or child 0 when none is (nothing is activated); null when the
    // manager holds no equalizer at all.
    kn::GameObject* GetCurrentEffect() const;

protected:
    void Awake() override { instance = this; }
};

}  // namespace kinora
