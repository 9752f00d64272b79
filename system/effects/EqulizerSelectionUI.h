#pragma once
// The equalizer panel: one slider per equalizer category, filled the first time it is opened
// after the equalizer package was (re)loaded; keys are looked up in the slider of the category
// stored under "equalizercat", and, while the panel is not filled, in the UI copy as well.
// Single instance.
#include "engine/routine/Routine.h"
#include "system/effects/SelectionUI.h"

namespace kinora {

class EqulizerSelectionUI : public kn::ComponentBase<EqulizerSelectionUI, SelectionUI> {
public:
    std::string TypeName() const override { return "EqulizerSelectionUI"; }

    static inline kn::Ref<EqulizerSelectionUI> instance;

    static constexpr double kSliderWait = 0.1;  // seconds between two sliders' builds

    kn::WaitForSeconds delay{0.0};  // the loader's last 0.5 s, made before the first frame

    void EnableUI() override;
    // Starts the category build when `categories` is present (and no build runs).
    void InitalizeCategoryData(const std::optional<std::vector<ParticleModel>>& categories);
    void ApplyEffect(const std::string& effect) override;

protected:
    void Awake() override { instance = this; }
    void Start() override;
};

}  // namespace kinora
