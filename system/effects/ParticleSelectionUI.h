#pragma once
// The particle panel: one slider per category (ContentProvider children of `buttonFinder`),
// opened from the category bar. The loading sequence fills it after each particle package
// stage; keys are looked up in the slider of the category stored under "particlecat".
// Single instance.
#include "system/effects/SelectionUI.h"

namespace kinora {

class ParticleSelectionUI : public kn::ComponentBase<ParticleSelectionUI, SelectionUI> {
public:
    std::string TypeName() const override { return "ParticleSelectionUI"; }

    static inline kn::Ref<ParticleSelectionUI> instance;

    static constexpr double kSliderWait = 0.2;  // seconds between two sliders' builds

    // Starts the category build when the panel is not filled (and no build runs).
    void InitalizeCategoryData(const std::optional<std::vector<ParticleModel>>& categories);
    void ApplyEffect(const std::string& effect) override;

protected:
    void Awake() override { instance = this; }
};

}  // namespace kinora
