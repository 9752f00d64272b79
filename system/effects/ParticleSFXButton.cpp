/*
 * Serves two kinds of effect with one button class by picking the manager from buttonType, then
 * deselects the old effect, applies the one named like the button and hands the button over.
 */
#include "system/effects/ParticleSFXButton.h"

#include "engine/log/Log.h"
#include "engine/ui/UiText.h"
#include "system/effects/EqualizerManager.h"
#include "system/effects/ParticleSFXManager.h"
#include "system/host/PluginInterface.h"

namespace kinora {

BaseManager* ParticleSFXButton::Manager() const {
    // Any type other than equilizerSFX goes to the particle manager.
    BaseManager* m = buttonType == ButtonType::equilizerSFX ? static_cast<BaseManager*>(EqualizerManager::instance.get())
                                                            : static_cast<BaseManager*>(ParticleSFXManager::instance.get());
    if (!m) kn::Log::Error("ABC " + gameObject()->name() + ": no manager for this effect button");
    return m;
}

void ParticleSFXButton::Start() {
    if (kn::UiText* label = buttonText.get()) label->text = gameObject()->name();
}

void ParticleSFXButton::OnButtonClick() {
    if (BorderShown()) return;  // already the selected effect
    ShowBorder();
    const std::string name = gameObject()->name();
    if (BaseManager* m = Manager()) {
        m->DeSelectPreviousEffect();
        m->ApplyEffect(name);
        m->SetButtonRefrence(this);
    }
    // Sent even when no manager was found, since the tap itself is reported.
    if (PluginInterface* host = PluginInterface::instance.get()) host->OnParticleLog(name);
}

// The path without a tap: it neither draws the border nor reports to the host.
void ParticleSFXButton::ApplyEffect() {
    BaseManager* m = Manager();
    if (!m) return;
    m->DeSelectPreviousEffect();
    m->ApplyEffect(gameObject()->name());
    m->SetButtonRefrence(this);
}

void ParticleSFXButton::OnButtonCloned(const kn::CloneMap& map) { buttonText = map.Remap(buttonText); }

}  // namespace kinora
