#pragma once
// A particle emitter simulated on the engine's frame clock. Step(dt) advances it by dt seconds
// of frame time times the simulation speed. Emission happens at exact times (rate per second)
// and motion under constant gravity is integrated in closed form, so the state after a given
// simulated time does not depend on how it was cut into steps: speed 2 for one second equals
// speed 1 for two. Given the same seed and the same settings, a run is reproducible.
//
// Particles live in a buffer of maxParticles made once; stepping allocates nothing. Drawing is
// the renderer's business: it reads Particles() and resolves the picture handle.
#include <cstdint>
#include <span>
#include <vector>

namespace kn {

struct ParticleVector {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
};

struct ParticleColor {
    float r = 1.0f;
    float g = 1.0f;
    float b = 1.0f;
    float a = 1.0f;
};

// What each particle shows: an opaque picture or texture id the renderer understands; 0 is none.
struct ParticlePicture {
    uint64_t id = 0;
};

struct Particle {
    ParticleVector position;
    ParticleVector velocity;
    float age = 0.0f;       // seconds of simulated time since emission
    float lifetime = 0.0f;  // seconds; the particle is removed once age reaches it
    float size = 0.0f;
    ParticleColor color;    // startColor → endColor by age / lifetime
    uint32_t serial = 0;    // emission order since the last Clear
};

struct ParticleEmitterSettings {
    float rate = 10.0f;                  // particles per second while emitting
    float lifetime = 5.0f;               // seconds
    float startSpeed = 5.0f;             // units per second along the emission direction
    float startSize = 1.0f;
    ParticleColor startColor;            // colour at birth
    ParticleColor endColor;              // colour at the end of life
    ParticleVector gravity;              // acceleration, units per second²; (0, −9.81, 0) falls down
    ParticleVector position;             // where particles are born
    ParticleVector direction{0.0f, 1.0f, 0.0f};  // emission direction, need not be unit length
    float spreadDegrees = 0.0f;          // half-angle of the cone of directions around `direction`
    bool planar = false;                 // spread only within the x-y plane (for flat effects)
    ParticlePicture picture;
    int maxParticles = 1000;             // live particles at most; emission beyond it is dropped
    uint32_t seed = 1;
    float simulationSpeed = 1.0f;        // multiplies the frame time; 0 freezes
    bool emitting = true;                // emits from the first step
    // Seconds simulated at once, at speed 1, when the emitter is first made to play (see
    // Prewarm): an emitter of long-lived particles then starts as it looks after that long
    // instead of empty. 0: starts empty.
    float prewarm = 0.0f;
};

class ParticleEmitter {
public:
    explicit ParticleEmitter(const ParticleEmitterSettings& settings = {});

    // The settings in effect; change them between steps. maxParticles and seed are read only
    // at construction and by SetMaxParticles / Restart.
    ParticleEmitterSettings& Main() { return settings_; }
    const ParticleEmitterSettings& Main() const { return settings_; }

    void SetSimulationSpeed(float speed);  // negative values count as 0
    float SimulationSpeed() const { return settings_.simulationSpeed; }

    // Play starts emitting, Stop ends it; particles already alive finish their lives.
    void Play() { settings_.emitting = true; }
    void Stop() { settings_.emitting = false; }
    bool IsEmitting() const { return settings_.emitting; }

    // Removes every particle; emission timing starts over. Restart also reseeds.
    void Clear();
    void Restart();

    // Emits `count` particles now (age 0), regardless of the rate or of emitting.
    void Emit(int count);

    // Advances by `frameSeconds` × simulation speed.
    void Step(float frameSeconds);

    // Simulates `prewarm` seconds at speed 1 (whatever the simulation speed), only while nothing
    // has been simulated since the emitter was made or restarted; otherwise nothing.
    void Prewarm();

    // Reallocates the particle buffer; existing particles beyond the new size are dropped.
    void SetMaxParticles(int maxParticles);

    std::span<const Particle> Particles() const { return {particles_.data(), static_cast<size_t>(count_)}; }
    int ParticleCount() const { return count_; }
    double SimulatedSeconds() const { return simulated_; }

private:
    void Spawn(float age);
    float NextUnit();  // uniform in [0, 1)
    ParticleVector EmissionDirection();

    ParticleEmitterSettings settings_;
    std::vector<Particle> particles_;  // maxParticles slots; the first count_ are alive
    int count_ = 0;
    double pending_ = 0.0;  // fraction of the next emission accumulated so far
    uint32_t serial_ = 0;
    uint64_t random_ = 0;
    double simulated_ = 0.0;
};

}  // namespace kn
