#include "system/recording/LoaderManager.h"

#include "system/host/ConstantStrings.h"
#include "system/host/GamePlayerPrefs.h"

namespace kinora {
namespace {
bool AssetClick() { return GamePlayerPrefs::GetBool("assetClick"); }
void Show(const kn::Ref<kn::GameObject>& object, bool active) {
    if (object) object->SetActive(active);
}
}  // namespace

void LoaderManager::EnableLoading(const std::string& text) {
    DisableLoading();
    Show(loaderUI, true);
    if (headerText) headerText->text = text;
}

void LoaderManager::DisableLoading() {
    if (AssetClick()) return;
    Show(loaderUI, false);
    Show(warningText, false);
    Show(loaderPercantageUI, false);
}

void LoaderManager::EnableDisableLoading(bool isActive) {
    if (AssetClick()) return;
    if (isActive)
        EnableLoading(std::string(ConstantStrings::PRV_STR));
    else
        DisableLoading();
}

}  // namespace kinora
