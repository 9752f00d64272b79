/*
 * Drives a component's particle emitter from the enable and update hooks, and lets a held settings
 * handle reach that emitter for as long as the component exists.
 */
#include "engine/particles/ParticleSystem.h"

#include "engine/scene/Engine.h"

namespace kn {

float ParticleSystem::MainModule::simulationSpeed() const {
    ParticleSystem* system = system_.get();
    return system != nullptr ? system->emitter_.SimulationSpeed() : ParticleEmitterSettings{}.simulationSpeed;
}

void ParticleSystem::MainModule::SetSimulationSpeed(float speed) const {
    if (ParticleSystem* system = system_.get()) system->emitter_.SetSimulationSpeed(speed);
}

void ParticleSystem::OnEnable() { emitter_.Prewarm(); }

void ParticleSystem::Update() {
    // Without an engine there is no clock, so nothing moves.
    if (Engine* e = engine()) emitter_.Step(static_cast<float>(e->time().deltaTime));
}

}  // namespace kn
