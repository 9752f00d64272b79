#pragma once
// A button of the filter panel: it shows its filter's name and a live preview, the picture in
// the slideshow's first slot drawn with this filter's material (the one the filtered images
// use, so the preview moves with the music too). A tap on an unselected button highlights it,
// applies its filter and reports it to the host ("onEffect"); a panel look-up applies it
// without a report.
//
// While active it follows the slideshow's front picture (subscribed to OnThemeImagesChanged).
// Main thread only.
#include "engine/scene/RuntimeState.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/UiText.h"
#include "system/effects/BaseButton.h"
#include "system/effects/FilterEffect.h"
#include "system/slideshow/ThemeImagesChanged.h"

namespace kinora {

class FilterButtonClick : public kn::ComponentBase<FilterButtonClick, BaseButton> {
public:
    std::string TypeName() const override { return "FilterButtonClick"; }

    FilterEffect filterEffect = FilterEffect::none;
    kn::Ref<kn::UiText> filterUIText;
    kn::Ref<kn::UiImage> filterUIImage;
    kn::Ref<kn::GameObject> borderImage;  // shown at creation on the `none` button

    void Init(FilterEffect data);
    // The preview shows the picture now in the slideshow's first slot (nothing changes when
    // there is no slideshow or no such slot).
    void ChangeIcon();
    void OnButtonClick() override;
    void ApplyEffect() override;

    bool FollowsThemeImages() const { return subscription_ != 0; }

protected:
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    void OnButtonCloned(const kn::CloneMap& map) override;

private:
    void Unsubscribe();
    kn::RuntimeState<ThemeImagesChanged::Token> subscription_;  // a copy is not subscribed
};

}  // namespace kinora
