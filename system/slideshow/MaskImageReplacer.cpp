#include "system/slideshow/MaskImageReplacer.h"

#include "system/slideshow/ThemeImageChange.h"

namespace kinora {

void MaskImageReplacer::ChangeMaskImage() {
    kn::UiImage* image = maskImage.get();
    const ThemeImageChange* slideshow = ThemeImageChange::instance.get();
    if (!image || !slideshow) return;
    // Only a handle: slot 1 keeps the picture alive for as long as it shows it, and a layer is
    // switched off again when its transition ends, before slot 1 changes.
    image->sprite = slideshow->SlotSprite(1);
    LateUpdate();
}

void MaskImageReplacer::LateUpdate() {
    kn::UiImage* image = maskImage.get();
    const ThemeImageChange* slideshow = ThemeImageChange::instance.get();
    if (!image || !slideshow || slideshow->themeImagesList.size() < 2) return;
    if (const kn::UiImage* slot = slideshow->themeImagesList[1].get()) image->material = slot->material;
}

}  // namespace kinora
