/*
 * Resets the first text whenever the effect is enabled, and points the list at the clone's own
 * texts after copying; an empty list is left alone.
 */
#include "system/effects/ParticleSFXUI.h"

#include "engine/ui/UiText.h"
#include "system/views/ViewAniamtionUI.h"

namespace kinora {

void ParticleSFXUI::OnEnable() {
    if (!themeTextList.empty())
        if (kn::UiText* first = themeTextList.front().get()) first->text = "Enter Text";
    if (ViewAniamtionUI* screen = ViewAniamtionUI::instance.get()) screen->EnableDisableTextButton(gameObject());
}

void ParticleSFXUI::OnCloned(const kn::CloneMap& map) {
    for (auto& text : themeTextList) text = map.Remap(text);
}

}  // namespace kinora
