#pragma once
// The full-screen loading overlay over the editing screen while a theme or its images load and
// while a video is saved. Single instance, reached through `instance`.
//
// While the preference flag "assetClick" is set (the theme loading sequence runs), the overlay
// cannot be hidden by DisableLoading or EnableDisableLoading, nor shown by the latter.
//
// During a save the percentage part shows, in turn: the timed progress (one step a second over
// the recording's length, up to `factor`: 100 with the sound switched off, else 99), its last
// step held, StopLoader's `factor` when the host has the video file, the host's merge progress
// (sound on only; 99 until the merge reports 100), and "100 %" for 2 s before the overlay
// closes. Percentages round halves to the even neighbour (49.5 gives 50, 96.5 gives 96).
#include <string>

#include "engine/routine/RoutineSlot.h"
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

    // Cancels a running timed progress and starts one of `delayOffset` seconds.
    void StartLoadingPercentage(float delayOffset);
    // One step of the timed progress; a step past `factor` changes nothing.
    void SetLoaderPercentage(int offset);
    // The host's merge progress (an integer text); ignored while the timed progress holds or the
    // sound is off; a text that is no integer is logged and changes nothing.
    void SetPreviewLoader(const std::string& str);
    // The video file is complete: the timed progress ends and `factor` shows.
    void StopLoader();
    // "100 %" for 2 s, then the overlay closes.
    void SetLoaderValue();
    // The recording-cancel dialog's yes button: frames stop at once (no "stopCapturing"), the
    // screen is restored and the theme is left.
    void OnYesButton();

    const kn::RoutineSlot& progressRoutine() const { return progressRoutine_; }

protected:
    void Awake() override;
    void Start() override;

private:
    kn::Routine TimedProgress(float d);
    kn::Routine FinalDisplay();
    void ShowPercent(const std::string& text, float fill);

    kn::RoutineSlot progressRoutine_;
    kn::RoutineSlot finalRoutine_;
    kn::WaitForSeconds twoSeconds_{2.0};
    kn::WaitForSeconds oneSecond_{1.0};
};

}  // namespace kinora
