/*
 * Ties a filter button to the shared filter manager and to the slideshow's picture. Init gives it
 * its filter, name and material, while the sprite comes separately from ChangeIcon, on enabling
 * and on each slideshow change. A tap lights the border, applies the filter through the manager
 * and then reports it.
 */
#include "system/effects/FilterButtonClick.h"

#include "system/effects/FilterManager.h"
#include "system/host/PluginInterface.h"
#include "system/slideshow/ThemeImageChange.h"

namespace kinora {

void FilterButtonClick::OnButtonCloned(const kn::CloneMap& map) {
    filterUIText = map.Remap(filterUIText);
    filterUIImage = map.Remap(filterUIImage);
    borderImage = map.Remap(borderImage);
}

void FilterButtonClick::OnEnable() {
    // Drops an earlier subscription first, so enabling twice cannot leave two callbacks with only
    // one token to remove them.
    Unsubscribe();
    subscription_ = ThemeImageChange::OnThemeImagesChanged.Subscribe([this] { ChangeIcon(); });
    ChangeIcon();
}

void FilterButtonClick::OnDisable() { Unsubscribe(); }

void FilterButtonClick::OnDestroy() { Unsubscribe(); }

// Token 0 means not subscribed, so the second call, when OnDestroy follows OnDisable, does
// nothing.
void FilterButtonClick::Unsubscribe() {
    if (subscription_ != 0) ThemeImageChange::OnThemeImagesChanged.Unsubscribe(subscription_);
    subscription_ = 0;
}

void FilterButtonClick::Init(FilterEffect data) {
    filterEffect = data;
    FilterManager* manager = FilterManager::instance.get();
    // The `none` button starts out as the highlighted one. It is registered with the manager so
    // that the first tap on another filter can hide its border; no filter is applied here.
    if (data == FilterEffect::none) {
        if (manager) manager->SetButtonRefrence(this);
        if (kn::GameObject* b = borderImage.get()) b->SetActive(true);
    }
    if (kn::UiText* label = filterUIText.get()) label->text = std::string(FilterEffectName(filterEffect));
    if (kn::UiImage* preview = filterUIImage.get(); preview && manager)
        preview->material = manager->GetEffectMaterial(filterEffect);
}

void FilterButtonClick::ChangeIcon() {
    kn::UiImage* preview = filterUIImage.get();
    ThemeImageChange* slideshow = ThemeImageChange::instance.get();
    if (!preview || !slideshow || slideshow->themeImagesList.empty()) return;
    if (kn::UiImage* front = slideshow->themeImagesList[0].get()) preview->sprite = front->sprite;
}

void FilterButtonClick::OnButtonClick() {
    if (BorderShown()) return;  // already the selected filter
    ShowBorder();
    ApplyEffect();
    if (PluginInterface* host = PluginInterface::instance.get())
        host->OnEffectLog(std::string(FilterEffectName(filterEffect)));
}

void FilterButtonClick::ApplyEffect() {
    FilterManager* manager = FilterManager::instance.get();
    if (!manager) return;
    // The manager must still remember the previous button here. Registering this one first would
    // hide the border that OnButtonClick has just shown.
    manager->HidePreviousSelectedButtonBorder();
    manager->ApplyEffect(std::string(FilterEffectName(filterEffect)));
    manager->SetButtonRefrence(this);
}

}  // namespace kinora
