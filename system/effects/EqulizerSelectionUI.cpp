/*
 * Fills the equalizer panel from the theme configuration when it is opened, and passes one shared
 * variant to both the build and the key look-up, so the two agree on the category settings.
 */
#include "system/effects/EqulizerSelectionUI.h"

#include "system/host/ConstantStrings.h"
#include "system/host/PluginInterface.h"

namespace kinora {
namespace {

const CategoryVariant kEqualizers{ConstantStrings::EQUALIZER_CAT, true, true,
                                               EqulizerSelectionUI::kSliderWait, true};

}  // namespace

void EqulizerSelectionUI::Start() {
    delay = kn::WaitForSeconds{0.5};
    HideUI();
}

void EqulizerSelectionUI::EnableUI() {
    PluginInterface* host = PluginInterface::instance.get();
    // Without a host or a configuration the panel still opens, only unfilled, and the next opening
    // checks again.
    if (host && host->themeConfig && !isInit) InitalizeCategoryData(host->themeConfig->equalizerModel);
    SelectionUI::EnableUI();
}

void EqulizerSelectionUI::InitalizeCategoryData(const std::optional<std::vector<ParticleModel>>& categories) {
    if (!categories) return;
    StartBuild(InitCategorySelectionUI(categories, kEqualizers, delay));
}

void EqulizerSelectionUI::ApplyEffect(const std::string& effect) { CategoryApplyEffect(effect, kEqualizers); }

}  // namespace kinora
