#pragma once
// The button of a particle effect or an equalizer (by `buttonType`). A user tap on a button
// that is not selected highlights it, swaps the effect through its manager and reports the
// effect to the host ("onParticle", for both kinds); a tap on the selected one does nothing.
#include "system/effects/BaseButton.h"
#include "system/effects/ButtonType.h"

namespace kn {
class UiText;
}

namespace kinora {

class BaseManager;

class ParticleSFXButton : public kn::ComponentBase<ParticleSFXButton, BaseButton> {
public:
    std::string TypeName() const override { return "ParticleSFXButton"; }

    kn::Ref<kn::UiText> buttonText;
    ButtonType buttonType = ButtonType::particleSFX;

    void OnButtonClick() override;
    void ApplyEffect() override;

protected:
    void Start() override;  // the label shows the button's name
    void OnButtonCloned(const kn::CloneMap& map) override;

private:
    BaseManager* Manager() const;
};

}  // namespace kinora
