#pragma once
// The full-screen loading overlay over the editing screen while a theme or its images load and
// while a video is saved. Single instance, reached through `instance`.
//
// While the preference flag "assetClick" is set (the theme loading sequence runs), the overlay
// cannot be hidden by DisableLoading or EnableDisableLoading, nor shown by the latter.
//
// Still to come with the save flow: the timed and merge percentage (StartLoadingPercentage,
// SetLoaderPercentage, SetPreviewLoader, StopLoader, SetLoaderValue, the 1 s and 2 s waits,
// `factor`, `isStared`) and the recording-cancel dialog (`exitdialoge`, OnYesButton). The
// fields are declared so the scene can wire them now.
#include <string>

#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/UiText.h"

namespace kinora {

class LoaderManager : public kn::ComponentBase<LoaderManager> {
public:
    std::string TypeName() const override { return "LoaderManager"; }

    static inline kn::Ref<LoaderManager> instance;  // set when the object is created

    kn::Ref<kn::GameObject> loaderUI;            // the overlay with its heading
    kn::Ref<kn::GameObject> loaderPercantageUI;  // the percentage part, shown while saving
    kn::Ref<kn::GameObject> warningText;         // hidden whenever the overlay is hidden
    kn::Ref<kn::UiText> headerText;
    kn::Ref<kn::UiText> loadingPercentageText;   // "<n> %"
    kn::Ref<kn::UiImage> loadingImage;           // filled 0 … 1
    float delayOffset = 10.0f;                   // seconds of the current timed progress
    float factor = 99.0f;
    bool isStared = false;
    kn::Ref<kn::GameObject> exitdialoge;

    // DisableLoading, then the overlay shows with `text` as its heading.
    void EnableLoading(const std::string& text);
    // Hides the overlay, its warning and its percentage part, unless "assetClick" is set.
    void DisableLoading();
    // Unless "assetClick" is set: shows the overlay headed "creating preview", or hides it.
    void EnableDisableLoading(bool isActive);

protected:
    void Awake() override { instance = this; }
};

}  // namespace kinora
