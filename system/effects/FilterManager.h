#pragma once
// The colour filter manager. Unlike the other managers it shows no effect object: applying a
// filter puts that filter's material on the theme's two filtered images (FrameImageEffect's
// `image` and `themeAnimImage`) and, while a background video is shown, on the video's image,
// and remembers the filter as `currentFilter`. The images share the one material object of the
// filter, so a parameter the music writes shows on all of them (and on the filter's preview).
//
// The 33 material slots are scene data; a slot left empty gets the authored material of its
// filter (FilterMaterials) when the manager is created while a UI renderer runs, and those
// materials are the manager's own, released with it. Single instance. Main thread only.
#include <array>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/render/Handles.h"
#include "engine/scene/RuntimeState.h"
#include "engine/ui/Graphic.h"
#include "system/effects/BaseManager.h"
#include "system/effects/FilterEffect.h"

namespace kinora {

class FilterManager : public kn::ComponentBase<FilterManager, BaseManager> {
public:
    // Filter → material, in registration order (the order the filter panel makes its buttons).
    using MaterialRegister = std::vector<std::pair<FilterEffect, kn::MaterialId>>;

    FilterManager() = default;
    // A copy takes the scene's slots, never the materials this manager made for itself.
    FilterManager(const FilterManager& other);
    FilterManager& operator=(const FilterManager&) = delete;
    std::string TypeName() const override { return "FilterManager"; }

    static inline kn::Ref<FilterManager> instance;

    // The background video's image while a video is shown, else null. The video player
    // installs it; until then no video counts as shown.
    static inline std::function<kn::RawImage*()> shownVideoImage;

    kn::MaterialId none, Wave, hologram, animatedBurn, animatedoffset, HSV, negative, embos, fishEye, ghostClip,
        holoTint, zoom, night, offset, pinch, plasma, retroC64, retroCGA, retroCGA2, retroEGA, retroGB, roar, sharp,
        shiny, shinyPixel, thresold, smooth, turnGold, TurnLiquid, TrunInfinite, TurnMetal, beatZoom, vintage;

    FilterEffect currentFilter = FilterEffect::none;

    // `effect` is the exact value name of a filter. Any other text is logged and changes
    // nothing (no filter, no current filter): the buttons and panels only pass value names.
    void ApplyEffect(const std::string& effect) override;
    void OnFilterChange(FilterEffect filterEffect);
    // The register's material; none for a filter it does not hold.
    kn::MaterialId GetEffectMaterial(FilterEffect filterEffect) const;
    // The register itself, not a copy.
    const MaterialRegister& GetFilterDictionary() const { return _materialRegister; }
    void SetButtonRefrence(BaseButton* baseButton) override;

protected:
    // The value name of `currentFilter` ("none" until a filter is applied): what
    // GetCurrentEffect answers, and the save report sends as the theme's filter.
    std::string CurrentEffectText() const override;
    void Awake() override;
    void OnDestroy() override;

private:
    // The 33 slots, indexed by filter number.
    std::array<kn::MaterialId*, kFilterEffectCount> Slots();
    void FillEmptySlots();

    kn::RuntimeState<MaterialRegister> _materialRegister;  // built by Awake
    // The materials this manager made for its empty slots; released with it.
    kn::RuntimeState<std::vector<kn::MaterialId>> ownMaterials_;
};

}  // namespace kinora
