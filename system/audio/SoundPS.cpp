/*
 * Finds the emitter and its main module before the first frame, then sets the simulation speed
 * each frame from the normalised level.
 */
#include "system/audio/SoundPS.h"

#include "engine/scene/GameObject.h"
#include "system/audio/AudioMath.h"
#include "system/audio/SoundManager.h"

namespace kinora {

AudioConfigData* SoundPS::FindConfig() const {
    SoundManager* sound = SoundManager::instance.get();
    return sound != nullptr ? sound->audioConfigData : nullptr;
}

void SoundPS::StartMeter() {
    // An emitter assigned beforehand takes precedence over the one on this object.
    if (!particleSource) particleSource = gameObject()->GetComponent<kn::ParticleSystem>();
    if (kn::ParticleSystem* system = particleSource.get()) main = system->main();
}

void SoundPS::Update() {
    if (!particleSource || !audioSource) return;
    const float level = GetRMS();
    Report(level);
    // Read every frame, so a slider change takes effect at the next update; without a settings
    // record the type's default is used.
    const float top = audioConfigData != nullptr ? audioConfigData->particleDefaultSpeed
                                                 : AudioConfigData{}.particleDefaultSpeed;
    // With a top of 2, a normalised level of 0.5 gives 0.2 + 0.9 = 1.1.
    const float speed = AudioMath::Lerp(0.2f, top, Normalise(level));
    CurrentSpeed = speed;
    main.SetSimulationSpeed(speed);
}

}  // namespace kinora
