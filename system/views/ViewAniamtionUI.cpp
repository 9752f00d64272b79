#include "system/views/ViewAniamtionUI.h"

#include "system/slideshow/ThemeImageChange.h"
#include "engine/ui/UiRenderer.h"
#include "system/effects/FilterManager.h"
#include "system/effects/FrameManager.h"
#include "system/effects/ParticleSFXManager.h"
#include "system/host/ConstantStrings.h"
#include "system/host/PluginInterface.h"
#include "system/recording/LoaderManager.h"
#include "system/recording/VideoManager.h"
#include "system/views/SlideMenu.h"
#include "system/views/ViewExit.h"
#include "system/views/ViewQuality.h"

#include "engine/scene/GameObject.h"
#include "engine/ui/UiText.h"
#include "system/effects/ParticleSFXUI.h"

namespace kinora {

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
    equalizerTextData = first ? first->text : std::string();
    isEqualizerTextEnable = true;
    if (button) button->SetActive(true);
}

void ViewAniamtionUI::ResetAudioData() {
    if (!audioConfigData) return;
    audioConfigData->audioBeatSensitivty = 0.5f;
    audioConfigData->particleDefaultSpeed = 3.0f;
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
    RegisterControlHandler("OnBackButton", [this] { OnBackButton(); });
    RegisterControlHandler("HideTransitionView", [this] { HideTransitionView(); });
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

void ViewAniamtionUI::SaveVideo() {
    if (PluginInterface* plugin = PluginInterface::instance.get()) {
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
    if (Squeezed(screenWidth, screenHeight)) {
        SetHeight(strechedObjectOne, 0.8f);
        SetHeight(strechedObjecttwo, 0.8f);
    }
    if (kn::UiRenderer* ui = kn::UiRenderer::Current()) ui->SetRenderingResolution(720, 1280);
    if (SlideMenu* menu = SlideMenu::instance.get(); menu && menu->slideMenuState == SideMenuState::Open) menu->Hide();
    recordingStart_.Start(*this, RecordingStart());
}

kn::Routine ViewAniamtionUI::RecordingStart() {
    co_await kn::WaitForSeconds{0.5};
    co_await kn::WaitForSeconds{0.8};
    if (VideoManager* recorder = VideoManager::instance.get()) recorder->StartRecording();
}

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

void ViewAniamtionUI::HideTransitionView() {
    isTransitionEditView = false;
    if (ThemeImageChange* slideshow = ThemeImageChange::instance.get()) slideshow->StartImageChanging();
    auto set = [](const kn::Ref<kn::GameObject>& o, bool on) {
        if (kn::GameObject* g = o.get()) g->SetActive(on);
    };
    set(playButton, false);
    set(closeButton, true);
    set(closeTransitionButton, false);
    set(saveUI, true);
    set(leftUI, true);
    set(rightUI, true);
}

void ViewAniamtionUI::OnCloned(const kn::CloneMap& map) {
    UIView::OnCloned(map);
    for (kn::Ref<kn::GameObject>* o : {&leftUI, &rightUI, &saveUI, &closeButton, &closeTransitionButton, &playButton})
        *o = map.Remap(*o);
    canvasUI = map.Remap(canvasUI);
    exitCanvasUI = map.Remap(exitCanvasUI);
    strechedObjectOne = map.Remap(strechedObjectOne);
    strechedObjecttwo = map.Remap(strechedObjecttwo);
}

}  // namespace kinora
