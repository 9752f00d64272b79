#pragma once
// A particle emitter as a scene component: stepped once per frame, in Update, by the frame's
// scaled time, so it runs with the engine's clock (and stops with a time scale of 0). Becoming
// active the first time, it prewarms its emitter (see ParticleEmitterSettings::prewarm).
#include "engine/particles/ParticleEmitter.h"
#include "engine/scene/Component.h"

namespace kn {

class ParticleSystem : public ComponentBase<ParticleSystem> {
public:
    explicit ParticleSystem(const ParticleEmitterSettings& settings = {}) : emitter_(settings) {}

    std::string TypeName() const override { return "ParticleSystem"; }

    ParticleEmitter& emitter() { return emitter_; }
    const ParticleEmitter& emitter() const { return emitter_; }

    // A handle on the emitter's main settings that stays safe to hold: once the particle
    // system is destroyed its writes do nothing and its reads give the defaults.
    class MainModule {
    public:
        MainModule() = default;
        explicit MainModule(ParticleSystem* system) : system_(system) {}
        bool IsValid() const { return static_cast<bool>(system_); }
        float simulationSpeed() const;
        void SetSimulationSpeed(float speed) const;

    private:
        Ref<ParticleSystem> system_;
    };
    MainModule main() { return MainModule(this); }

protected:
    void OnEnable() override;
    void Update() override;

private:
    ParticleEmitter emitter_;
};

}  // namespace kn
