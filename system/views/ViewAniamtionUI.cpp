#include "system/views/ViewAniamtionUI.h"

#include "system/slideshow/ThemeImageChange.h"
#include "system/views/ViewExit.h"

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
    RegisterControlHandler("OnBackButton", [this] { OnBackButton(); });
    RegisterControlHandler("HideTransitionView", [this] { HideTransitionView(); });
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
}

}  // namespace kinora
