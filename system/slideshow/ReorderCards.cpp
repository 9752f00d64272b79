/*
 * Fills a card from the running slideshow on activation; without a slideshow it keeps its earlier
 * picture and path.
 */
#include "system/slideshow/ReorderCards.h"

#include "system/slideshow/ThemeImageChange.h"

namespace kinora {

// Set currentID before activating the card: a later change shows only at the next activation.
void ReorderCards::OnEnable() {
    ThemeImageChange* slideshow = ThemeImageChange::instance.get();
    if (!slideshow) return;
    shown_ = slideshow->GetValidPicture(currentID);
    if (kn::UiImage* image = reorderImage.get()) image->sprite = shown_.value().sprite();
    const auto& records = slideshow->imageListsData.value();
    // A missing list or a position outside it gives an empty path.
    const bool known = records && currentID >= 0 && static_cast<size_t>(currentID) < records->size();
    currentPath = known ? (*records)[static_cast<size_t>(currentID)].url.value_or(std::string()) : std::string();
}

void ReorderCards::OnCloned(const kn::CloneMap& map) { reorderImage = map.Remap(reorderImage); }

}  // namespace kinora
