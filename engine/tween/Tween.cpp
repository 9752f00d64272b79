/*
 * Forwards a handle's calls to the animation's entry in its TweenSystem. The handle keeps just a
 * pointer and an id and looks the entry up each time, so calls on a finished or killed animation
 * do nothing.
 */
#include "engine/tween/Tween.h"

#include "engine/tween/TweenSystem.h"

namespace kn {

namespace {
TweenSystem::Entry* Live(TweenSystem* system, uint64_t id) { return system ? system->Find(id) : nullptr; }
}  // namespace

bool Tween::IsActive() const { return Live(system_, id_) != nullptr; }

Tween& Tween::SetEase(Ease ease) {
    if (auto* e = Live(system_, id_)) e->ease = ease;
    return *this;
}

Tween& Tween::SetLoops(int loops, LoopType type) {
    if (auto* e = Live(system_, id_)) {
        // Advance tests for exactly -1, so other negative counts are folded into it.
        e->loops = loops < 0 ? -1 : (loops == 0 ? 1 : loops);
        e->loopType = type;
    }
    return *this;
}

Tween& Tween::OnComplete(std::function<void()> callback) {
    if (auto* e = Live(system_, id_)) e->onComplete = std::move(callback);
    return *this;
}

Tween& Tween::OnStepComplete(std::function<void()> callback) {
    if (auto* e = Live(system_, id_)) e->onStepComplete = std::move(callback);
    return *this;
}

Tween& Tween::From(float a, float b, float c, float d) {
    if (auto* e = Live(system_, id_)) {
        // Read once, when the animation starts; later calls change nothing.
        e->from = {a, b, c, d};
        e->hasFrom = true;
    }
    return *this;
}

void Tween::Kill(bool complete) {
    if (system_) system_->Kill(id_, complete);
}

int Tween::CompletedLoops() const {
    auto* e = Live(system_, id_);
    // Reads 0 again once the animation has ended.
    return e ? e->completedLoops : 0;
}

}  // namespace kn
