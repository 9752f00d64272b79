/*
 * Connects the editor's buttons and input field to the first text of the current equalizer effect.
 * Show puts the view on the controller's stack; confirming and cancelling both close it through
 * OnNoButton, which pops and hides it. Confirming then writes the field's text into the effect and
 * tells the subscribers before the field is emptied. Leaving the theme runs a handler that
 * PluginInterface finds by name.
 */
#include "system/views/ViewEditText.h"

#include "engine/log/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/UiText.h"
#include "system/effects/EqualizerManager.h"
#include "system/effects/ParticleSFXUI.h"
#include "system/host/PluginInterface.h"
#include "system/views/ViewController.h"

namespace kinora {

void ViewEditText::Init() {
    instance = this;
    for (const char* name : {"OnNoButton", "OnTextEditDone", "OnTextEditCancle", "OnHomeButton", "CheckLimit"}) {
        // All the handlers share one body that picks the method by the captured name. A name added
        // to the list needs its own branch, because an unmatched one runs CheckLimit.
        const std::string n = name;
        RegisterControlHandler(n, [this, n] {
            if (n == "OnNoButton") OnNoButton();
            else if (n == "OnTextEditDone") OnTextEditDone();
            else if (n == "OnTextEditCancle") OnTextEditCancle();
            else if (n == "OnHomeButton") OnHomeButton();
            else CheckLimit();
        });
    }
}

void ViewEditText::Show() {
    if (ViewController* views = ViewController::instance.get()) views->Push(this);
    FadeEffectShow();
    UIView::Show();
}

void ViewEditText::OnNoButton() {
    // Pop removes whatever is on top, so this view has to be the top one when it closes.
    if (ViewController* views = ViewController::instance.get()) views->Pop();
    Hide();
}

void ViewEditText::OnTextEditDone() {
    OnNoButton();
    kn::GameObject* effect = nullptr;
    if (EqualizerManager* equalizers = EqualizerManager::instance.get()) effect = equalizers->GetCurrentEffect();
    kn::Log::Debug("ViewEditText: " + (effect ? effect->name() : std::string("no equalizer effect")));
    ParticleSFXUI* texts = effect ? effect->GetComponent<ParticleSFXUI>() : nullptr;
    // Any missing link, from the manager down to an empty text list, leaves this null; the typed
    // text is then dropped, but the change is still announced.
    kn::UiText* first = texts && !texts->themeTextList.empty() ? texts->themeTextList.front().get() : nullptr;
    const std::string typed = text_InputField ? text_InputField->text() : std::string();
    if (first) first->text = typed;
    // Comes after the write, so that subscribers reading the effect find the new text.
    InvokeTextChanged();
    if (kn::InputField* field = text_InputField.get()) field->SetText("");
}

void ViewEditText::OnTextEditCancle() {
    OnNoButton();
    if (kn::InputField* field = text_InputField.get()) field->SetText("");
}

void ViewEditText::OnHomeButton() {
    PluginInterface* plugin = PluginInterface::instance.get();
    const std::function<void()>* leave = plugin ? plugin->FindControlHandler("BackToMainView") : nullptr;
    if (!leave) {
        kn::Log::Error("ABC ViewEditText: no BackToMainView to leave the theme with");
        return;
    }
    // Runs a copy, so the callable stays alive even if the handler table changes while the theme
    // is being left.
    std::function<void()> run = *leave;
    run();
}

// Raises this class's own event, which is separate from the one of the same name in
// ViewAniamtionUI.
void ViewEditText::InvokeTextChanged() {
    if (OnThemeTextChanged.HasSubscribers()) OnThemeTextChanged.Raise();
}

void ViewEditText::CheckLimit() {
    const kn::InputField* field = text_InputField.get();
    // 14 characters pass and 15 bring the toast; the text itself is left as typed.
    if (field && kn::InputField::CharacterCount(field->text()) > kLengthLimit)
        PluginInterface::ShowToast("The text entered exceeds the maximum length");
}

void ViewEditText::OnCloned(const kn::CloneMap& map) {
    UIView::OnCloned(map);
    text_InputField = map.Remap(text_InputField);
}

}  // namespace kinora
