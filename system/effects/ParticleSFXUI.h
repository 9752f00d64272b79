#pragma once
// The text list an equalizer effect object carries (possibly empty); its first text is the
// equalizer's user text. Each time the effect becomes active, that text goes back to
// "Enter Text" and the editing screen re-applies its text button rule to the effect.
#include <vector>

#include "engine/scene/Component.h"

namespace kn {
class UiText;
}

namespace kinora {

class ParticleSFXUI : public kn::ComponentBase<ParticleSFXUI> {
public:
    std::string TypeName() const override { return "ParticleSFXUI"; }

    std::vector<kn::Ref<kn::UiText>> themeTextList;

protected:
    void OnEnable() override;
    void OnCloned(const kn::CloneMap& map) override;
};

}  // namespace kinora
