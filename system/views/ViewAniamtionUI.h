#pragma once
// The editing screen's controller. Single instance, reached through `instance`.
//
// Still to come with the editing screen: its views, buttons and handlers, the audio start, the
// save flow and OnUIMergeComplete. What is here is the current text set, which the host's
// image-selection result fills and image loading (ThemeImageChange::LoadImage) reads.
#include <optional>
#include <string>

#include "engine/render/Color.h"
#include "engine/scene/Component.h"
#include "engine/ui/Graphic.h"
#include "system/host/AudioConfigData.h"
#include "system/host/TextData.h"
#include <memory>
#include <optional>

#include "engine/media/audio/AudioClip.h"
#include "engine/routine/RoutineSlot.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "system/text/ThemeTextChanged.h"
#include "system/views/UIView.h"

namespace kinora {

class ViewAniamtionUI : public kn::ComponentBase<ViewAniamtionUI, UIView> {
public:
    std::string TypeName() const override { return "ViewAniamtionUI"; }

    static inline kn::Ref<ViewAniamtionUI> instance;  // set when the object is created

    TextData textData;  // the current text set; replaced by every theme load

    // Toolbar icons: exactly one is highlighted (tinted pinkGUI) once any has been.
    kn::Color pinkGUI{1.0f, 0.41f, 0.71f, 1.0f};
    kn::Ref<kn::UiImage> particleGUI;
    kn::Ref<kn::UiImage> previousedHighlightedGUI;

    AudioConfigData* audioConfigData = nullptr;  // the shared audio settings (the scene's record)

    // The reload button's reset: beat sensitivity 0.5, the beat slider to the theme's beat, the
    // speed slider's range, default particle speed 3, the speed slider to the theme's speed. A
    // slider whose value changes reports it, overwriting the value written before it.
    void ResetAudioData();

    kn::Ref<kn::GameObject> textButton;  // the toolbar's text button
    // The background video player's object: a background video is shown while it is active.
    kn::Ref<kn::GameObject> videoPlayerObject;
    std::string equalizerTextData;  // first text of the current equalizer effect, or empty
    bool isEqualizerTextEnable = false;

    // The text button rule for the current equalizer effect `effect` (its ParticleSFXUI text
    // list): with texts, remember the first and show the button; without, show the button only
    // while no background video is shown.
    void EnableDisableTextButton(kn::GameObject* effect);

    // The icon highlighted before goes back to opaque white; `image` takes the highlight.
    void HighLightGUIButtons(kn::UiImage* image) {
        if (kn::UiImage* before = previousedHighlightedGUI.get()) before->color = kn::Color{1.0f, 1.0f, 1.0f, 1.0f};
        if (image) image->color = pinkGUI;
        previousedHighlightedGUI = image;
    }

    // Toolbar. Each handler highlights its icon first (one icon at a time).
    kn::Ref<kn::UiImage> framesGUI, overlayGUI, galleryGUI, videoGUI, transitionsGUI, eqaualizerGUI, filterGUI,
        textGUI, muteGUI, audioGUI;
    kn::Ref<kn::GameObject> transitionButton, videoButton;
    kn::Ref<kn::Slider> particleSpeedSlider, beatSlider;
    void OnParticleButtonClick();
    void OnFilterButtonClicked();
    void OnEqulizerButonClick();
    void OnFrameButton();
    void OnOverlayButton();
    void OnImageSelection();
    void OnSelectVideo();
    void OnTransitionButtonClick();
    void OnAudioSelection();
    void OnMuteUnMuteGUI();
    void OnPlayButton();
    // Closes the filter, transition, equalizer, frame and overlay panels (not the categories).
    void HideAllSelecableUI();
    // Slider handlers: the shared audio settings take the sliders' values.
    void SetParticleSpeed();
    void SetBeatSenisitivity();
    // Theme loading's slider values (decimal texts; one that is no number leaves its slider).
    void SetUI(bool val, const std::string& beat, const std::string& speed);
    void EnableVideoButton() { SetShown(videoButton, true); }
    void DisableVideoButton() { SetShown(videoButton, false); }
    void EnableTransitionButton() { SetShown(transitionButton, true); }
    void DisbaleTransitionButton() { SetShown(transitionButton, false); }
    void EnableTextButton() { SetShown(textButton, true); }
    // Music from a file: stops the video-following loop; with a path (empty: the one stored
    // under "audioPath") loads it and plays it on the background music source. Null: only the
    // stop. A file that fails to load leaves the music as it was and logs "ABC".
    void OnAudioSelectionDone(const std::optional<std::string>& data);
    // Music that restarts with every pass of the background video (its length from the video
    // player on `videoPlayerObject`). Null: nothing.
    void StartVideoAudioLoop(const std::optional<std::string>& data);
    void StopVideoAudioLoop() { musicLoop_.Stop(); }
    const kn::RoutineSlot& musicLoop() const { return musicLoop_; }

    // Before a recording: a placeholder "Enter Text" (exactly) of the current equalizer effect's
    // first text becomes empty and OnThemeTextChanged is raised; nothing while the text button
    // is hidden.
    void SetText();
    static inline ThemeTextChanged OnThemeTextChanged;

    // Enters transition-editing mode: the loop and music stop, the transition panel opens.
    void ShowTransitionView();

    // Transition-editing mode and the layout objects it switches.
    bool isTransitionEditView = false;
    kn::Ref<kn::GameObject> leftUI, rightUI, saveUI, closeButton, closeTransitionButton, playButton;
    // Leaves transition-editing mode: the normal layout comes back, the slideshow loop restarts.
    void HideTransitionView();
    // The normal layout of HideTransitionView (buttons, toolbars, transition panel, the per-image
    // strip) without the mode flag, the music or the slideshow: for leaving the theme.
    void HideTransitionUIObjects();
    // The text button: with a background video the in-app editor opens; otherwise the current
    // texts (the equalizer's first text and the image records, built from the paths when there
    // are none) go to the host's text screen as JSON.
    void OnTextSelection();
    void OnBackButton();  // the exit view

    // Saving. Outside a save both layers are in camera mode (drawn into captured frames).
    kn::Ref<kn::Canvas> canvasUI, exitCanvasUI;
    int screenWidth = 0, screenHeight = 0;  // the screen when the editing screen was created
    kn::Ref<kn::RectTransform> strechedObjectOne, strechedObjecttwo;
    void OnSaveButton();  // the quality choice
    // The confirmed save: report the effects, overlay "saving video", both layers out of the
    // captured frames, the squeeze on screens that are not 9:16, 720 x 1280, the slide menu
    // closed, and 1.3 s later the recording.
    void SaveVideo();
    // After a save (normal end, the host's removal, the cancel dialog): layers back into the
    // camera image, the rendering size back to the one taken at creation, no squeeze.
    void ResetStrechedObject();
    // The host's merge is complete: the overlay's final display.
    void OnUIMergeComplete();
    // Whether screen w x h is squeezed while saving (w / 9 and h / 16 on whole numbers differ).
    static bool Squeezed(int width, int height) { return width / 9 != height / 16; }
    const kn::RoutineSlot& recordingStart() const { return recordingStart_; }

protected:
    void Init() override;
    kn::Routine RecordingStart();
    kn::Routine MusicRoutine(std::string path);
    kn::Routine VideoAudioLoop(std::string path);
    // Steps 1 to 3 of the music routine: the clip, or none (logged) when it did not load.
    kn::Routine LoadMusic(std::string path, std::shared_ptr<const kn::AudioClip>& out);
    kn::RoutineSlot musicLoop_;
    void Start() override;
    static void SetShown(const kn::Ref<kn::GameObject>& object, bool shown) {
        if (kn::GameObject* o = object.get()) o->SetActive(shown);
    }
    kn::RoutineSlot recordingStart_;
    void OnCloned(const kn::CloneMap& map) override;
};

}  // namespace kinora
