#pragma once
// A stepwise spin: from the start, and on each clickOn(), a repeating timer adds (xRotation,
// yRotation, zRotation) degrees every 0.0167 s, the first step at once. Each clickOn() starts
// another timer (two turn it twice as fast); clickOff() and deactivation cancel them all.
// The UI is flat: only the turn about z shows (the object's rectangle's rotation).
#include <string>
#include <vector>

#include "engine/routine/Routine.h"
#include "engine/scene/Component.h"

namespace kinora {

class rotation : public kn::ComponentBase<rotation> {
public:
    std::string TypeName() const override { return "rotation"; }

    float xRotation = 0.0f, yRotation = 0.0f, zRotation = 0.0f;  // degrees a step
    float xAngle = 0.0f, yAngle = 0.0f;  // the turns about x and y so far (not drawn)

    void clickOn();
    void clickOff();
    void rotate();
    int timers() const { return static_cast<int>(timers_.size()); }

protected:
    void Awake() override;
    void Start() override { clickOn(); }
    void OnDisable() override { timers_.clear(); }  // deactivation stops the routines themselves

private:
    kn::Routine Repeat();
    std::vector<kn::RoutineHandle> timers_;
};

}  // namespace kinora
