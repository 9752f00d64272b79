#pragma once
// The reload button of the audio settings: each tap resets the editing screen's audio settings
// and, unless a spin already runs, spins the icon once (its z rotation from −180 degrees back to
// where it was, over 0.5 seconds at constant speed).
#include "engine/routine/Routine.h"
#include "engine/routine/RoutineSlot.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"

namespace kinora {

class ReloadButton : public kn::ComponentBase<ReloadButton> {
public:
    ReloadButton();
    ReloadButton(const ReloadButton& other);
    std::string TypeName() const override { return "ReloadButton"; }

    static constexpr double kSpinSeconds = 0.5;

    kn::Ref<kn::GameObject> reloadButton;  // the icon that spins
    bool canPlay = false;                  // true while a spin runs

    void OnButtonClick();

protected:
    void OnCloned(const kn::CloneMap& map) override;
    void OnDisable() override;

private:
    kn::Routine Spin(float endRotation);
    float restRotation_ = 0.0f;
    kn::RoutineSlot spin_;
};

}  // namespace kinora
