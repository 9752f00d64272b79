/*
 * Passes the same kParticles settings to the base class for building the sliders and for looking
 * up effects, so both work on the same category setup.
 */
#include "system/effects/ParticleSelectionUI.h"

#include "system/host/ConstantStrings.h"

namespace kinora {
namespace {

const CategoryVariant kParticles{ConstantStrings::PARTICLE_CAT, false, false,
                                              ParticleSelectionUI::kSliderWait, false};

}  // namespace

void ParticleSelectionUI::InitalizeCategoryData(const std::optional<std::vector<ParticleModel>>& categories) {
    // A filled panel ignores new categories.
    if (isInit) return;
    StartBuild(InitCategorySelectionUI(categories, kParticles, kn::WaitForSeconds{0.0}));
}

void ParticleSelectionUI::ApplyEffect(const std::string& effect) { CategoryApplyEffect(effect, kParticles); }

}  // namespace kinora
