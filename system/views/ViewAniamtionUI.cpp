/*
 * Runs the main editing screen: its buttons open selection panels or ask the host for media, its
 * sliders write to the audio settings, and it plays the background music. Init ties handler names
 * to methods and stores the screen size. Music takes one of two routes, both loading through
 * LoadMusic: MusicRoutine lets the clip loop by itself, while VideoAudioLoop restarts it after
 * each video length. Two pairs must stay matched: SaveVideo with ResetStrechedObject, which
 * returns to the size stored in Init, and ShowTransitionView with HideTransitionView.
 */
#include "system/views/ViewAniamtionUI.h"

#include "system/views/VideoPlayerAPI.h"

#include <optional>

#include "system/slideshow/ThemeImageChange.h"
#include "engine/log/Log.h"
#include "engine/media/audio/AudioClipLoader.h"
#include "engine/media/audio/AudioPlayer.h"
#include "system/host/GamePlayerPrefs.h"
#include "engine/ui/UiRenderer.h"
#include "system/audio/SoundManager.h"
#include "system/effects/CategoriesSelectionUI.h"
#include "system/effects/EqualizerManager.h"
#include "system/effects/EqulizerSelectionUI.h"
#include "system/effects/FilterSelectionUI.h"
#include "system/effects/FrameSelectionUI.h"
#include "system/effects/OverlaySelectionUI.h"
#include "system/host/Decimal.h"
#include "system/slideshow/TransitionSelectionUI.h"
#include "system/effects/FilterManager.h"
#include "system/effects/FrameManager.h"
#include "system/effects/ParticleSFXManager.h"
#include "system/host/ConstantStrings.h"
#include "system/host/PluginInterface.h"
#include "system/recording/LoaderManager.h"
#include "system/recording/VideoManager.h"
#include "system/views/SlideMenu.h"
#include "system/views/ViewEditText.h"
#include "system/views/ViewExit.h"
#include "system/slideshow/TransitionView.h"
#include "system/views/ViewQuality.h"

#include "engine/scene/GameObject.h"
#include "engine/ui/UiText.h"
#include "system/effects/ParticleSFXUI.h"

namespace kinora {

// Decides from the effect's text list whether there is text to edit. Without texts, or with a null
// effect, the stored text is cleared and the button appears only while no video is shown; with
// texts the button appears even over a video.
void ViewAniamtionUI::EnableDisableTextButton(kn::GameObject* effect) {
    ParticleSFXUI* texts = effect ? effect->GetComponent<ParticleSFXUI>() : nullptr;
    kn::UiText* first = texts && !texts->themeTextList.empty() ? texts->themeTextList.front().get() : nullptr;
    const bool hasTexts = texts && !texts->themeTextList.empty();
    kn::GameObject* button = textButton.get();
    if (!hasTexts) {
        isEqualizerTextEnable = false;
        equalizerTextData.clear();
        const bool videoShown = videoPlayerObject && videoPlayerObject->activeInHierarchy();
        if (button) button->SetActive(!videoShown);
        return;
    }
    // A list whose first entry is null still counts as having texts; the stored text is then
    // empty.
    equalizerTextData = first ? first->text : std::string();
    isEqualizerTextEnable = true;
    if (button) button->SetActive(true);
}

void ViewAniamtionUI::ResetAudioData() {
    if (!audioConfigData) return;
    const PluginInterface* plugin = PluginInterface::instance.get();
    auto theme = [&](const std::optional<std::string>& text) {
        return text ? ParseDecimal(*text) : std::optional<double>{};
    };
    // The default is written before the slider moves, so a value that the slider reports back
    // through SetBeatSenisitivity is not overwritten by it. A theme text that is absent or not a
    // number leaves the slider where it is.
    audioConfigData->audioBeatSensitivty = 0.5f;
    if (kn::Slider* s = beatSlider.get(); s && plugin)
        if (auto v = theme(plugin->pluginResponse.beat)) s->SetValue(static_cast<float>(*v));
    // The range goes first, so that the theme's speed below meets the current limits and not the
    // earlier ones.
    if (kn::Slider* s = particleSpeedSlider.get())
        s->SetRange(audioConfigData->particleSpeedMinRange, audioConfigData->particleSpeedMaxRange);
    // Written between the range and the theme's value: anything the slider reports while its range
    // changes is replaced by 3, and a readable theme speed can still take over afterwards.
    audioConfigData->particleDefaultSpeed = 3.0f;
    if (kn::Slider* s = particleSpeedSlider.get(); s && plugin)
        if (auto v = theme(plugin->pluginResponse.speed)) s->SetValue(static_cast<float>(*v));
}

}  // namespace kinora

namespace kinora {

void ViewAniamtionUI::Init() {
    instance = this;
    // The size to come back to after a save; the rendering follows the screen until then.
    if (kn::UiRenderer* ui = kn::UiRenderer::Current()) {
        screenWidth = ui->screenWidth();
        screenHeight = ui->screenHeight();
        ui->SetRenderingResolution(screenWidth, screenHeight);
    }
    RegisterControlHandler("OnSaveButton", [this] { OnSaveButton(); });
    // These strings are the names handlers are registered under, separate from the method names. A
    // method can be renamed freely, but changing a string, odd spelling included, breaks any
    // control that refers to it.
    const std::pair<const char*, void (ViewAniamtionUI::*)()> handlers[] = {
        {"OnParticleButtonClick", &ViewAniamtionUI::OnParticleButtonClick},
        {"OnFilterButtonClicked", &ViewAniamtionUI::OnFilterButtonClicked},
        {"OnEqulizerButonClick", &ViewAniamtionUI::OnEqulizerButonClick},
        {"OnFrameButton", &ViewAniamtionUI::OnFrameButton},
        {"OnOverlayButton", &ViewAniamtionUI::OnOverlayButton},
        {"OnImageSelection", &ViewAniamtionUI::OnImageSelection},
        {"OnSelectVideo", &ViewAniamtionUI::OnSelectVideo},
        {"OnTransitionButtonClick", &ViewAniamtionUI::OnTransitionButtonClick},
        {"OnAudioSelection", &ViewAniamtionUI::OnAudioSelection},
        {"OnMuteUnMuteGUI", &ViewAniamtionUI::OnMuteUnMuteGUI},
        {"OnPlayButton", &ViewAniamtionUI::OnPlayButton},
        {"SetParticleSpeed", &ViewAniamtionUI::SetParticleSpeed},
        {"SetBeatSenisitivity", &ViewAniamtionUI::SetBeatSenisitivity},
    };
    for (const auto& [name, method] : handlers) {
        // `method` is bound to an element of a local array, and the handler runs after that array
        // is gone, so the member pointer is copied and captured by value.
        auto m = method;
        RegisterControlHandler(name, [this, m] { (this->*m)(); });
    }
    RegisterControlHandler("OnBackButton", [this] { OnBackButton(); });
    RegisterControlHandler("HideTransitionView", [this] { HideTransitionView(); });
    RegisterControlHandler("OnTextSelection", [this] { OnTextSelection(); });
}

void ViewAniamtionUI::Start() {
    if (kn::Slider* speed = particleSpeedSlider.get(); speed && audioConfigData)
        speed->SetRange(audioConfigData->particleSpeedMinRange, audioConfigData->particleSpeedMaxRange);
}

// Button handlers call this before they enable their own panel; in the reverse order the panel
// just opened would be closed again. The categories slider is not among the panels closed here.
void ViewAniamtionUI::HideAllSelecableUI() {
    if (FilterSelectionUI* p = FilterSelectionUI::instance.get()) p->DisableUI();
    if (TransitionSelectionUI* p = TransitionSelectionUI::instance.get()) p->DisableUI();
    if (EqulizerSelectionUI* p = EqulizerSelectionUI::instance.get()) p->DisableUI();
    if (FrameSelectionUI* p = FrameSelectionUI::instance.get()) p->DisableUI();
    if (OverlaySelectionUI* p = OverlaySelectionUI::instance.get()) p->DisableUI();
}

void ViewAniamtionUI::OnParticleButtonClick() {
    HighLightGUIButtons(particleGUI.get());
    HideAllSelecableUI();
    if (CategoriesSelectionUI* c = CategoriesSelectionUI::instance.get()) c->ShowCategoriSlider();
    // Show is called only from the Closed state, so a menu that is already open is not shown a
    // second time.
    if (SlideMenu* menu = SlideMenu::instance.get(); menu && menu->slideMenuState == SideMenuState::Closed) menu->Show();
}

void ViewAniamtionUI::OnFilterButtonClicked() {
    HighLightGUIButtons(filterGUI.get());
    HideAllSelecableUI();
    if (FilterSelectionUI* p = FilterSelectionUI::instance.get()) p->EnableUI();
}

void ViewAniamtionUI::OnEqulizerButonClick() {
    HighLightGUIButtons(eqaualizerGUI.get());
    HideAllSelecableUI();
    if (EqulizerSelectionUI* p = EqulizerSelectionUI::instance.get()) p->EnableUI();
}

void ViewAniamtionUI::OnFrameButton() {
    HighLightGUIButtons(framesGUI.get());
    HideAllSelecableUI();
    if (FrameSelectionUI* p = FrameSelectionUI::instance.get()) p->EnableUI();
}

void ViewAniamtionUI::OnOverlayButton() {
    HighLightGUIButtons(overlayGUI.get());
    HideAllSelecableUI();
    if (OverlaySelectionUI* p = OverlaySelectionUI::instance.get()) p->EnableUI();
}

void ViewAniamtionUI::OnImageSelection() {
    HighLightGUIButtons(galleryGUI.get());
    HideAllSelecableUI();
    if (CategoriesSelectionUI* c = CategoriesSelectionUI::instance.get()) c->ShowCategoriSlider();
    // The slideshow is switched to several images before the host is asked, so the mode is already
    // in place when the pictures arrive.
    if (ThemeImageChange* slideshow = ThemeImageChange::instance.get())
        slideshow->SetImageSelectionType(ImageSelectionType::multiple);
    if (PluginInterface* plugin = PluginInterface::instance.get()) plugin->SelectImages(5);
}

// Like OnAudioSelection, this marks the button and asks the host, and leaves an open selection
// panel open.
void ViewAniamtionUI::OnSelectVideo() {
    HighLightGUIButtons(videoGUI.get());
    if (PluginInterface* plugin = PluginInterface::instance.get()) plugin->OnSelectVideo();
}

void ViewAniamtionUI::OnTransitionButtonClick() {
    HighLightGUIButtons(transitionsGUI.get());
    const ThemeImageChange* slideshow = ThemeImageChange::instance.get();
    // A missing slideshow or image dictionary counts as no images. With 0 or 1 the user gets a
    // toast and the screen stays as it was apart from the highlight; from 2 on the transition view
    // opens.
    const size_t images = slideshow && slideshow->cardImageDictonary ? slideshow->cardImageDictonary->size() : 0;
    if (images <= 1) {
        PluginInterface::ShowToast("Select more than one images");
        return;
    }
    HideAllSelecableUI();
    ShowTransitionView();
}

void ViewAniamtionUI::OnAudioSelection() {
    HighLightGUIButtons(audioGUI.get());
    if (PluginInterface* plugin = PluginInterface::instance.get()) plugin->AudioSelection();
}

void ViewAniamtionUI::OnMuteUnMuteGUI() { HighLightGUIButtons(muteGUI.get()); }

// The button is made visible by ShowTransitionView. The loop started here runs while transitions
// are being edited, and HideTransitionView stops it.
void ViewAniamtionUI::OnPlayButton() {
    SetShown(playButton, false);
    if (ThemeImageChange* slideshow = ThemeImageChange::instance.get()) slideshow->StartSingleImageLoop();
}

void ViewAniamtionUI::SetParticleSpeed() {
    if (audioConfigData && particleSpeedSlider) audioConfigData->particleDefaultSpeed = particleSpeedSlider->value();
}

void ViewAniamtionUI::SetBeatSenisitivity() {
    if (audioConfigData && beatSlider) audioConfigData->audioBeatSensitivty = beatSlider->value();
}

// The two texts are parsed separately, so one that is not a number leaves its own slider unchanged
// without blocking the other.
void ViewAniamtionUI::SetUI(bool, const std::string& beat, const std::string& speed) {
    if (kn::Slider* s = beatSlider.get())
        if (std::optional<double> v = ParseDecimal(beat)) s->SetValue(static_cast<float>(*v));
    if (kn::Slider* s = particleSpeedSlider.get())
        if (std::optional<double> v = ParseDecimal(speed)) s->SetValue(static_cast<float>(*v));
}

namespace {
// A function-local static: the loader is created at the first load and then shared by later ones,
// whichever routine asks.
kn::AudioClipLoader& MusicLoader() {
    static kn::AudioClipLoader loader;
    return loader;
}
kn::AudioPlayer* BackgroundMusic() {
    SoundManager* sound = SoundManager::instance.get();
    return sound ? sound->audioSourceBackground.get() : nullptr;
}
}  // namespace

void ViewAniamtionUI::OnAudioSelectionDone(const std::optional<std::string>& data) {
    // The loop is stopped even when no path is given; otherwise its next pass would call Play on
    // the same player and start the newly chosen music over. An empty string differs from no
    // value: it makes LoadMusic use the stored path.
    musicLoop_.Stop();
    if (!data) return;
    StartRoutine(MusicRoutine(*data));
}

// Hands the clip back through `out`, which refers to a local of the awaiting routine and so stays
// valid during the wait. On failure `out` is not touched, and since both callers start it at null,
// they test it to see whether the load worked. `path` is taken by value because a reference could
// dangle once the routine is suspended.
kn::Routine ViewAniamtionUI::LoadMusic(std::string path, std::shared_ptr<const kn::AudioClip>& out) {
    // An empty path means the last one stored; any other path is stored at once, before it is
    // known whether it loads.
    if (path.empty()) path = GamePlayerPrefs::GetString(ConstantStrings::AUD).value_or("");
    else GamePlayerPrefs::SetString(ConstantStrings::AUD, path);
    std::shared_ptr<kn::AudioClipRequest> request = MusicLoader().Load("file://" + path);
    // A named wait: the compiler mishandles a temporary holding a shared_ptr across co_await.
    kn::WaitUntil loaded{[request] { return request->IsDone(); }};
    co_await loaded;
    if (!request->Succeeded()) {
        kn::Log::Error("ABC " + request->Error());
        co_return;
    }
    out = request->Clip();
}

kn::Routine ViewAniamtionUI::MusicRoutine(std::string path) {
    std::shared_ptr<const kn::AudioClip> clip;
    co_await LoadMusic(std::move(path), clip);
    // Fetched after the load, not before, because the sound manager or its player may have changed
    // during the wait.
    kn::AudioPlayer* music = BackgroundMusic();
    if (!clip || !music) co_return;
    music->Stop();
    music->SetClip(clip);
    // Here the player repeats the clip by itself, with no regard to the length of a video.
    music->SetLoop(true);
    music->Play();
}

// The loop lives in a slot so that OnAudioSelectionDone can stop it. Unlike there, a call without
// a path leaves a running loop alone.
void ViewAniamtionUI::StartVideoAudioLoop(const std::optional<std::string>& data) {
    if (!data) return;
    musicLoop_.Start(*this, VideoAudioLoop(*data));
}

kn::Routine ViewAniamtionUI::VideoAudioLoop(std::string path) {
    std::shared_ptr<const kn::AudioClip> clip;
    co_await LoadMusic(std::move(path), clip);
    kn::AudioPlayer* music = BackgroundMusic();
    if (!clip || !music) co_return;
    music->SetClip(clip);
    music->Stop();
    // Each pass of the video starts the music again; between the music's end and the next
    // pass it stays quiet rather than wrapping round.
    music->SetLoop(false);
    for (;;) {
        music->Play();
        // The video's length as the host gave it (VideoPlayerAPI asks it before starting this).
        const VideoPlayerAPI* video = VideoPlayerAPI::instance.get();
        // Read again on each pass, so a length changed by another video or by ResetVideoPlayerData
        // counts from the next pass on.
        const double length = video ? video->videoLen : 0.0;
        // Written as a negated comparison so that a NaN length ends the loop as well as zero or a
        // negative one. A wait of zero seconds would keep restarting the music.
        if (!(length > 0.0)) {
            kn::Log::Error("ABC no background video length; the music plays once");
            co_return;
        }
        // With a 12 s video and 8 s of music, the music plays from 0 to 8, is silent until 12,
        // then starts again.
        co_await kn::WaitForSeconds{length};
    }
}

void ViewAniamtionUI::SetText() {
    if (!textButton || !textButton->activeSelf()) return;
    EqualizerManager* equalizers = EqualizerManager::instance.get();
    kn::GameObject* effect = equalizers ? equalizers->GetCurrentEffect() : nullptr;
    ParticleSFXUI* texts = effect ? effect->GetComponent<ParticleSFXUI>() : nullptr;
    kn::UiText* first = texts && !texts->themeTextList.empty() ? texts->themeTextList.front().get() : nullptr;
    // Only the exact placeholder is removed; any other text is kept, and no event is raised for
    // it.
    if (!first || first->text != "Enter Text") return;
    first->text.clear();
    // Raised after the text is cleared, so that subscribers reading it find it empty.
    if (OnThemeTextChanged.HasSubscribers()) OnThemeTextChanged.Raise();
}

// HideTransitionView and HideTransitionUIObjects undo these steps between them, so a control
// hidden or shown here needs its opposite there.
void ViewAniamtionUI::ShowTransitionView() {
    isTransitionEditView = true;
    if (SoundManager* sound = SoundManager::instance.get())
        if (kn::AudioPlayer* music = sound->audioSourceBackground.get()) music->Stop();
    if (ThemeImageChange* slideshow = ThemeImageChange::instance.get()) slideshow->StopImageChanging();
    SetShown(playButton, true);
    SetShown(closeButton, false);
    SetShown(closeTransitionButton, true);
    SetShown(saveUI, false);
    SetShown(leftUI, false);
    SetShown(rightUI, false);
    // This also disables the transition panel, so it has to come before that panel's EnableUI
    // below.
    HideAllSelecableUI();
    if (TransitionSelectionUI* p = TransitionSelectionUI::instance.get()) p->EnableUI();
    if (TransitionView* strip = TransitionView::instance.get()) strip->ShowSliderView();
}

void ViewAniamtionUI::OnSaveButton() {
    if (ViewQuality* quality = ViewQuality::instance.get()) quality->Show();
}

namespace {
void SetMode(const kn::Ref<kn::Canvas>& layer, kn::CanvasMode mode) {
    if (kn::Canvas* c = layer.get()) c->renderMode = mode;
}
void SetHeight(const kn::Ref<kn::RectTransform>& rect, float y) {
    if (kn::RectTransform* r = rect.get()) r->localScale = {1.0f, y};
}
}  // namespace

// Prepares the screen for recording and leaves the start itself to RecordingStart.
// ResetStrechedObject later restores the canvas modes, the rendering size and the two heights, but
// it does not reopen the slide menu closed here.
void ViewAniamtionUI::SaveVideo() {
    if (PluginInterface* plugin = PluginInterface::instance.get()) {
        // A missing manager and an empty effect name are both logged as "none", so the log entry
        // has a word in each of its three places.
        auto current = [](const BaseManager* m) {
            const std::string e = m ? m->GetCurrentEffect() : std::string();
            return e.empty() ? std::string("none") : e;
        };
        plugin->SaveThemeLog(current(FilterManager::instance.get()), current(ParticleSFXManager::instance.get()),
                             current(FrameManager::instance.get()));
    }
    if (LoaderManager* loader = LoaderManager::instance.get()) loader->EnableLoading(std::string(ConstantStrings::SAVE_STR));
    SetMode(canvasUI, kn::CanvasMode::Overlay);
    SetMode(exitCanvasUI, kn::CanvasMode::Overlay);
    // Judged by the screen size stored in Init, not by the 720 × 1280 set just below.
    if (Squeezed(screenWidth, screenHeight)) {
        SetHeight(strechedObjectOne, 0.8f);
        SetHeight(strechedObjecttwo, 0.8f);
    }
    if (kn::UiRenderer* ui = kn::UiRenderer::Current()) ui->SetRenderingResolution(720, 1280);
    if (SlideMenu* menu = SlideMenu::instance.get(); menu && menu->slideMenuState == SideMenuState::Open) menu->Hide();
    // The slot keeps a single pending start, so saving again within the delay begins the wait
    // anew.
    recordingStart_.Start(*this, RecordingStart());
}

kn::Routine ViewAniamtionUI::RecordingStart() {
    // Together the waits put the start about 1.3 s after SaveVideo, which leaves frames for the
    // new size and canvas modes to take effect. The recorder is looked up only afterwards.
    co_await kn::WaitForSeconds{0.5};
    co_await kn::WaitForSeconds{0.8};
    if (VideoManager* recorder = VideoManager::instance.get()) recorder->StartRecording();
}

// The heights return to 1 whether or not SaveVideo reduced them. Init must have stored the screen
// size before this runs.
void ViewAniamtionUI::ResetStrechedObject() {
    SetMode(canvasUI, kn::CanvasMode::Camera);
    SetMode(exitCanvasUI, kn::CanvasMode::Camera);
    if (kn::UiRenderer* ui = kn::UiRenderer::Current()) ui->SetRenderingResolution(screenWidth, screenHeight);
    SetHeight(strechedObjectOne, 1.0f);
    SetHeight(strechedObjecttwo, 1.0f);
}

void ViewAniamtionUI::OnUIMergeComplete() {
    if (LoaderManager* loader = LoaderManager::instance.get()) loader->SetLoaderValue();
}

void ViewAniamtionUI::OnBackButton() {
    if (ViewExit* exit = ViewExit::instance.get()) exit->Show();
}

// Leaves transition editing: music and automatic image changes start again, and the single-image
// loop that OnPlayButton may have started is stopped.
void ViewAniamtionUI::HideTransitionView() {
    isTransitionEditView = false;
    if (SoundManager* sound = SoundManager::instance.get())
        if (kn::AudioPlayer* music = sound->audioSourceBackground.get()) music->Play();
    if (ThemeImageChange* slideshow = ThemeImageChange::instance.get()) {
        slideshow->StartImageChanging();
        slideshow->StopSingleImageLoop();
    }
    HideTransitionUIObjects();
}

// Restores only the controls. The music, the slideshow and `isTransitionEditView` are not touched,
// so a caller that needs those back must use HideTransitionView.
void ViewAniamtionUI::HideTransitionUIObjects() {
    SetShown(playButton, false);
    SetShown(closeButton, true);
    SetShown(closeTransitionButton, false);
    SetShown(saveUI, true);
    SetShown(leftUI, true);
    SetShown(rightUI, true);
    if (TransitionSelectionUI* p = TransitionSelectionUI::instance.get()) p->HideUI();
    if (TransitionView* strip = TransitionView::instance.get()) strip->HideSliderView();
}

// While a video is shown, the text is edited in ViewEditText and the host is not asked. Otherwise
// the effect's text and the image list go to the host together as JSON.
void ViewAniamtionUI::OnTextSelection() {
    HighLightGUIButtons(textGUI.get());
    if (videoPlayerObject && videoPlayerObject->activeInHierarchy()) {
        if (ViewEditText* editor = ViewEditText::instance.get()) editor->Show();
        return;
    }
    EqualizerManager* equalizers = EqualizerManager::instance.get();
    // Called for its side effect: it refreshes `equalizerTextData` from the current effect just
    // before the next line copies it.
    EnableDisableTextButton(equalizers ? equalizers->GetCurrentEffect() : nullptr);
    textData.equalizerText = equalizerTextData;
    if (ThemeImageChange* slideshow = ThemeImageChange::instance.get()) {
        // A missing or empty list is filled first; the value is then read again, so the host gets
        // the list as it stands after filling.
        if (!slideshow->imageListsData.value() || slideshow->imageListsData.value()->empty()) slideshow->SetImageListData();
        textData.imageList = slideshow->imageListsData.value();
    }
    if (PluginInterface* plugin = PluginInterface::instance.get()) plugin->SetText(textData.ToJson());
}

void ViewAniamtionUI::OnCloned(const kn::CloneMap& map) {
    // The base version maps the view's canvas, camera and group; without this call a clone would
    // keep those references unmapped.
    UIView::OnCloned(map);
    // The members are listed by address so that the assignment reaches them; a list of plain
    // references would hold copies. A new reference to a part of this view has to be added here or
    // below.
    for (kn::Ref<kn::GameObject>* o : {&leftUI, &rightUI, &saveUI, &closeButton, &closeTransitionButton, &playButton})
        *o = map.Remap(*o);
    canvasUI = map.Remap(canvasUI);
    exitCanvasUI = map.Remap(exitCanvasUI);
    strechedObjectOne = map.Remap(strechedObjectOne);
    strechedObjecttwo = map.Remap(strechedObjecttwo);
}

}  // namespace kinora
