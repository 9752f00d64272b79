#include "system/views/ViewAniamtionUI.h"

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
