/*
 * Describes five component types to the registry: the name each is known by and the fields it
 * exposes. The registered strings are separate from the C++ identifiers, so renaming a class or
 * member leaves them unchanged, while editing a string changes the name that data has to use.
 */
#include "system/effects/EffectsComponentTypes.h"

#include "engine/ui/UiText.h"
#include "system/effects/EqulizerUIButton.h"
#include "system/effects/FrameButton.h"
#include "system/effects/OverlayButton.h"
#include "system/effects/ParticleSFXButton.h"
#include "system/effects/ParticleSFXUI.h"

namespace kinora {

namespace {

// `border` is a member of BaseButton, so this one helper serves each button type derived from it.
template <class C>
void ButtonFields(kn::ComponentTypeBuilder<C>& type) {
    type.Field("border", &BaseButton::border);
}

}  // namespace

void RegisterEffectsComponentTypes(kn::ComponentRegistry& registry) {
    auto particle = registry.Register<ParticleSFXButton>("ParticleSFXButton");
    ButtonFields(particle);
    // Both ButtonType values are listed by name; a value added to that enum needs its own entry
    // here.
    particle.Field("buttonText", &ParticleSFXButton::buttonText)
        .Enum("buttonType", &ParticleSFXButton::buttonType,
              {{"particleSFX", ButtonType::particleSFX}, {"equilizerSFX", ButtonType::equilizerSFX}});

    auto frame = registry.Register<FrameButton>("FrameButton");
    ButtonFields(frame);
    auto overlay = registry.Register<OverlayButton>("OverlayButton");
    ButtonFields(overlay);

    registry.Register<EqulizerUIButton>("EqulizerUIButton");
    registry.Register<ParticleSFXUI>("ParticleSFXUI").Field("themeTextList", &ParticleSFXUI::themeTextList);
}

}  // namespace kinora
