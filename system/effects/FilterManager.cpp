/*
 * Keeps a table from filter to material and puts the chosen material on the images that show the
 * theme. Awake fills the empty slots first and then copies all slots into _materialRegister, which
 * look-ups read from then on, so a slot changed later does not reach the register by itself.
 * ApplyEffect turns a name into a filter and hands it to OnFilterChange, which fetches the
 * material, writes it to the images and records the filter. Materials made here are also listed in
 * ownMaterials_, so that OnDestroy releases these and leaves the scene's alone.
 */
#include "system/effects/FilterManager.h"

#include "engine/log/Log.h"
#include "engine/ui/UiRenderer.h"
#include "system/audio/FrameImageEffect.h"
#include "system/effects/BaseButton.h"
#include "system/effects/FilterMaterials.h"

namespace kinora {

// Members not set here start at their defaults, so the copy's register and ownMaterials_ do not
// come from the other manager; its own Awake has to build them.
FilterManager::FilterManager(const FilterManager& other)
    : kn::ComponentBase<FilterManager, BaseManager>(other) {
    // The scene's slots and the filter; the materials the other manager made for itself go
    // with it, so the copy makes its own for those slots.
    const std::array<kn::MaterialId*, kFilterEffectCount> mine = Slots();
    // Slots() is not const because it hands out writable pointers; the cast is only used to read
    // the other manager's handles.
    const std::array<kn::MaterialId*, kFilterEffectCount> theirs = const_cast<FilterManager&>(other).Slots();
    for (size_t i = 0; i < mine.size(); ++i) {
        const kn::MaterialId m = *theirs[i];
        // A handle found in the other's ownMaterials_ is replaced by an empty one. Sharing it
        // would leave the copy with a material that the other manager destroys in its OnDestroy.
        bool owned = false;
        for (kn::MaterialId own : other.ownMaterials_.value()) owned = owned || own == m;
        *mine[i] = owned ? kn::MaterialId{} : m;
    }
    // Only the value is copied; no image gets a material until OnFilterChange runs.
    currentFilter = other.currentFilter;
}

// Returns pointers to the members, so callers can write the slots, and only while this manager
// lives. Each line picks its index from the enum, so the order of the lines is free. The array
// starts as null pointers and FillEmptySlots dereferences every entry, so a new filter needs a
// line here as well as one in Awake's list.
std::array<kn::MaterialId*, kFilterEffectCount> FilterManager::Slots() {
    std::array<kn::MaterialId*, kFilterEffectCount> slots{};
    slots[static_cast<size_t>(FilterEffect::none)] = &none;
    slots[static_cast<size_t>(FilterEffect::wave)] = &Wave;
    slots[static_cast<size_t>(FilterEffect::beatzoom)] = &beatZoom;
    slots[static_cast<size_t>(FilterEffect::hologram)] = &hologram;
    slots[static_cast<size_t>(FilterEffect::animatedburn)] = &animatedBurn;
    slots[static_cast<size_t>(FilterEffect::animatedoffset)] = &animatedoffset;
    slots[static_cast<size_t>(FilterEffect::hsv)] = &HSV;
    slots[static_cast<size_t>(FilterEffect::negative)] = &negative;
    slots[static_cast<size_t>(FilterEffect::embos)] = &embos;
    slots[static_cast<size_t>(FilterEffect::fisheye)] = &fishEye;
    slots[static_cast<size_t>(FilterEffect::ghostclip)] = &ghostClip;
    slots[static_cast<size_t>(FilterEffect::holotint)] = &holoTint;
    slots[static_cast<size_t>(FilterEffect::zoom)] = &zoom;
    slots[static_cast<size_t>(FilterEffect::night)] = &night;
    slots[static_cast<size_t>(FilterEffect::offset)] = &offset;
    slots[static_cast<size_t>(FilterEffect::pinch)] = &pinch;
    slots[static_cast<size_t>(FilterEffect::plasma)] = &plasma;
    slots[static_cast<size_t>(FilterEffect::retroc64)] = &retroC64;
    slots[static_cast<size_t>(FilterEffect::retrocga)] = &retroCGA;
    slots[static_cast<size_t>(FilterEffect::retrocga2)] = &retroCGA2;
    slots[static_cast<size_t>(FilterEffect::retroega)] = &retroEGA;
    slots[static_cast<size_t>(FilterEffect::retrogb)] = &retroGB;
    slots[static_cast<size_t>(FilterEffect::roar)] = &roar;
    slots[static_cast<size_t>(FilterEffect::sharp)] = &sharp;
    slots[static_cast<size_t>(FilterEffect::shiny)] = &shiny;
    slots[static_cast<size_t>(FilterEffect::shinypixel)] = &shinyPixel;
    slots[static_cast<size_t>(FilterEffect::thresold)] = &thresold;
    slots[static_cast<size_t>(FilterEffect::smooth)] = &smooth;
    slots[static_cast<size_t>(FilterEffect::turngold)] = &turnGold;
    slots[static_cast<size_t>(FilterEffect::turnliquid)] = &TurnLiquid;
    slots[static_cast<size_t>(FilterEffect::turnmetal)] = &TurnMetal;
    slots[static_cast<size_t>(FilterEffect::truninfinite)] = &TrunInfinite;
    slots[static_cast<size_t>(FilterEffect::vintage)] = &vintage;
    return slots;
}

void FilterManager::FillEmptySlots() {
    kn::UiRenderer* ui = kn::UiRenderer::Current();
    if (!ui) return;  // logic-only runs: no materials to make
    const std::array<kn::MaterialId*, kFilterEffectCount> slots = Slots();
    bool anyEmpty = false;
    // One empty slot is enough to make the whole set, because MakeAll cannot make a single
    // material.
    for (kn::MaterialId* slot : slots) anyEmpty = anyEmpty || !*slot;
    if (!anyEmpty) return;
    const auto made = FilterMaterials::MakeAll(ui->renderer(), ui->shaders());
    // Both arrays are indexed by filter number, so made[i] belongs to slots[i]. With 30 of the 33
    // slots filled by the scene, 33 materials are made, 3 are kept and 30 destroyed.
    for (size_t i = 0; i < made.size(); ++i) {
        if (!*slots[i]) {
            *slots[i] = made[i];
            ownMaterials_.push_back(made[i]);
        } else {
            // The scene's material wins. The spare was never stored anywhere, so this is the last
            // chance to release it.
            ui->renderer().DestroyMaterial(made[i]);
        }
    }
}

void FilterManager::Awake() {
    instance = this;
    FillEmptySlots();
    // The register stores handle values, not links to the slots, so it must be built after
    // FillEmptySlots or the empty slots would be registered as empty.
    _materialRegister = {
        {FilterEffect::none, none},
        {FilterEffect::beatzoom, beatZoom},
        {FilterEffect::wave, Wave},
        {FilterEffect::hologram, hologram},
        {FilterEffect::animatedburn, animatedBurn},
        {FilterEffect::animatedoffset, animatedoffset},
        {FilterEffect::hsv, HSV},
        {FilterEffect::negative, negative},
        {FilterEffect::embos, embos},
        {FilterEffect::fisheye, fishEye},
        {FilterEffect::ghostclip, ghostClip},
        {FilterEffect::holotint, holoTint},
        {FilterEffect::zoom, zoom},
        {FilterEffect::night, night},
        {FilterEffect::offset, offset},
        {FilterEffect::pinch, pinch},
        {FilterEffect::plasma, plasma},
        {FilterEffect::retroc64, retroC64},
        {FilterEffect::retrocga, retroCGA},
        {FilterEffect::retrocga2, retroCGA2},
        {FilterEffect::retroega, retroEGA},
        {FilterEffect::retrogb, retroGB},
        {FilterEffect::roar, roar},
        {FilterEffect::sharp, sharp},
        {FilterEffect::shiny, shiny},
        {FilterEffect::shinypixel, shinyPixel},
        {FilterEffect::thresold, thresold},
        {FilterEffect::smooth, smooth},
        {FilterEffect::turngold, turnGold},
        {FilterEffect::turnliquid, TurnLiquid},
        {FilterEffect::turnmetal, TurnMetal},
        {FilterEffect::truninfinite, TrunInfinite},
        {FilterEffect::vintage, vintage},
    };
}

void FilterManager::OnDestroy() {
    // Another manager may have set itself as the instance since; its entry must survive this one's
    // end.
    if (instance.get() == this) instance = nullptr;
    kn::UiRenderer* ui = kn::UiRenderer::Current();
    if (ui) {
        for (kn::MaterialId m : ownMaterials_) ui->renderer().DestroyMaterial(m);
    }
    ownMaterials_.clear();
}

// An unknown name returns before OnFilterChange, so images and currentFilter keep matching each
// other.
void FilterManager::ApplyEffect(const std::string& effect) {
    const std::optional<FilterEffect> filter = ParseFilterEffect(effect);
    if (!filter) {
        kn::Log::Error("ABC: no filter is named '" + effect + "'; the filter stays " +
                       std::string(FilterEffectName(currentFilter)));
        return;
    }
    OnFilterChange(*filter);
}

// Also called directly by the filter panel while its buttons are being made. A filter missing from
// the register yields an empty handle, which is still written to the images, and currentFilter
// still changes.
void FilterManager::OnFilterChange(FilterEffect filterEffect) {
    const kn::MaterialId material = GetEffectMaterial(filterEffect);
    if (FrameImageEffect* images = FrameImageEffect::instance.get()) {
        if (kn::UiImage* first = images->image.get()) first->material = material;
        if (kn::UiImage* second = images->themeAnimImage.get()) second->material = material;
    }
    // Two checks are needed: calling an empty std::function throws, and an installed one may
    // return null when no video is shown. A video image that appears later is not reached by this
    // call.
    if (shownVideoImage)
        if (kn::RawImage* video = shownVideoImage()) video->material = material;
    currentFilter = filterEffect;
}

kn::MaterialId FilterManager::GetEffectMaterial(FilterEffect filterEffect) const {
    // A linear search by filter, since the register is in panel order and cannot be indexed by
    // filter number. Before Awake it is empty and every look-up gives an empty handle.
    for (const auto& [filter, material] : _materialRegister)
        if (filter == filterEffect) return material;
    return {};
}

void FilterManager::SetButtonRefrence(BaseButton* baseButton) { refrenceBaseButton = baseButton; }

std::string FilterManager::CurrentEffectText() const { return std::string(FilterEffectName(currentFilter)); }

}  // namespace kinora
