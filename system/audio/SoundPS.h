#pragma once
// Runs a particle emitter at a speed that follows the music: 0.2 in silence up to the user's
// particle speed (particleDefaultSpeed, the speed slider) at full level. Takes the music
// player and the settings record from SoundManager.
#include "engine/particles/ParticleSystem.h"
#include "system/audio/AudioLevelMeter.h"

namespace kinora {

class SoundPS : public kn::ComponentBase<SoundPS, AudioLevelMeter> {
public:
    std::string TypeName() const override { return "SoundPS"; }

    // The emitter driven; when not set, the one on this object.
    kn::Ref<kn::ParticleSystem> particleSource;
    float CurrentSpeed = 0.0f;
    kn::ParticleSystem::MainModule main;

protected:
    AudioConfigData* FindConfig() const override;
    void StartMeter() override;
    void Update() override;
};

}  // namespace kinora
