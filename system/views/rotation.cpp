/*
 * Spins an object through repeating routines whose handles are kept so that clickOff can stop them
 * all.
 */
#include "system/views/rotation.h"

#include "engine/scene/GameObject.h"
#include "engine/ui/RectTransform.h"

namespace kinora {

void rotation::Awake() {
    RegisterControlHandler("clickOn", [this] { clickOn(); });
    RegisterControlHandler("clickOff", [this] { clickOff(); });
}

void rotation::rotate() {
    xAngle += xRotation;
    yAngle += yRotation;
    if (auto* rect = gameObject()->GetComponent<kn::RectTransform>()) rect->localRotation += zRotation;
}

kn::Routine rotation::Repeat() {
    for (;;) {
        rotate();
        // About 60 steps a second, so a zRotation of 2 turns the rectangle roughly 120 degrees a
        // second.
        co_await kn::WaitForSeconds{0.0167};
    }
}

void rotation::clickOn() {
    kn::RoutineHandle handle = StartRoutine(Repeat());
    // An empty handle is not stored, so timers() counts just the routines that did start.
    if (handle) timers_.push_back(handle);
}

void rotation::clickOff() {
    for (const kn::RoutineHandle& h : timers_) StopRoutine(h);
    timers_.clear();
}

}  // namespace kinora
