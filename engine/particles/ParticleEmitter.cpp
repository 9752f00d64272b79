#include "engine/particles/ParticleEmitter.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace kn {
namespace {

uint64_t SeedState(uint32_t seed) {
    // splitmix64 of the seed: nearby seeds give unrelated sequences.
    uint64_t z = static_cast<uint64_t>(seed) + 0x9E3779B97F4A7C15ull;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    z ^= z >> 31;
    return z != 0 ? z : 1;
}

float Lerp(float a, float b, float t) { return a + (b - a) * t; }

void Integrate(Particle& p, const ParticleVector& g, float dt) {
    const float half = 0.5f * dt * dt;
    p.position.x += p.velocity.x * dt + g.x * half;
    p.position.y += p.velocity.y * dt + g.y * half;
    p.position.z += p.velocity.z * dt + g.z * half;
    p.velocity.x += g.x * dt;
    p.velocity.y += g.y * dt;
    p.velocity.z += g.z * dt;
    p.age += dt;
}

void Colour(Particle& p, const ParticleEmitterSettings& s) {
    const float t = p.lifetime > 0.0f ? std::clamp(p.age / p.lifetime, 0.0f, 1.0f) : 1.0f;
    p.color = {Lerp(s.startColor.r, s.endColor.r, t), Lerp(s.startColor.g, s.endColor.g, t),
               Lerp(s.startColor.b, s.endColor.b, t), Lerp(s.startColor.a, s.endColor.a, t)};
}

}  // namespace

ParticleEmitter::ParticleEmitter(const ParticleEmitterSettings& settings) : settings_(settings) {
    settings_.maxParticles = std::max(0, settings_.maxParticles);
    SetSimulationSpeed(settings_.simulationSpeed);
    particles_.resize(static_cast<size_t>(settings_.maxParticles));
    random_ = SeedState(settings_.seed);
}

void ParticleEmitter::SetSimulationSpeed(float speed) {
    settings_.simulationSpeed = std::isfinite(speed) ? std::max(0.0f, speed) : 0.0f;
}

void ParticleEmitter::Clear() {
    count_ = 0;
    pending_ = 0.0;
    serial_ = 0;
}

void ParticleEmitter::Restart() {
    Clear();
    random_ = SeedState(settings_.seed);
    simulated_ = 0.0;
}

void ParticleEmitter::SetMaxParticles(int maxParticles) {
    settings_.maxParticles = std::max(0, maxParticles);
    particles_.resize(static_cast<size_t>(settings_.maxParticles));
    // A lower cap gives the rest back: emitters are made with the default cap and then read
    // their own from a package, and a package holds many of them.
    particles_.shrink_to_fit();
    count_ = std::min(count_, settings_.maxParticles);
}

float ParticleEmitter::NextUnit() {
    // xorshift64*: small, fast and the same on every platform (unlike std distributions).
    random_ ^= random_ >> 12;
    random_ ^= random_ << 25;
    random_ ^= random_ >> 27;
    const uint64_t bits = (random_ * 0x2545F4914F6CDD1Dull) >> 40;  // 24 bits
    return static_cast<float>(bits) / static_cast<float>(1u << 24);
}

ParticleVector ParticleEmitter::EmissionDirection() {
    ParticleVector d = settings_.direction;
    float length = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    if (length <= 0.0f) {
        d = {0.0f, 1.0f, 0.0f};
        length = 1.0f;
    }
    d = {d.x / length, d.y / length, d.z / length};
    // Both draws happen for every particle, whatever the spread, so changing the spread
    // never shifts the random sequence of the particles that follow.
    const float u = NextUnit();
    const float v = NextUnit();
    const float spread = std::clamp(settings_.spreadDegrees, 0.0f, 180.0f) * std::numbers::pi_v<float> / 180.0f;
    if (spread <= 0.0f) return d;
    if (settings_.planar) {
        const float angle = (2.0f * u - 1.0f) * spread;
        const float c = std::cos(angle);
        const float s = std::sin(angle);
        return {d.x * c - d.y * s, d.x * s + d.y * c, d.z};
    }
    // Uniform over the spherical cap of half-angle `spread` around d.
    const float cosTheta = 1.0f - u * (1.0f - std::cos(spread));
    const float sinTheta = std::sqrt(std::max(0.0f, 1.0f - cosTheta * cosTheta));
    const float phi = 2.0f * std::numbers::pi_v<float> * v;
    // Any two unit vectors perpendicular to d and to each other.
    ParticleVector a = std::abs(d.x) < 0.9f ? ParticleVector{1.0f, 0.0f, 0.0f} : ParticleVector{0.0f, 1.0f, 0.0f};
    ParticleVector e1{d.y * a.z - d.z * a.y, d.z * a.x - d.x * a.z, d.x * a.y - d.y * a.x};
    const float l1 = std::sqrt(e1.x * e1.x + e1.y * e1.y + e1.z * e1.z);
    e1 = {e1.x / l1, e1.y / l1, e1.z / l1};
    const ParticleVector e2{d.y * e1.z - d.z * e1.y, d.z * e1.x - d.x * e1.z, d.x * e1.y - d.y * e1.x};
    const float cp = std::cos(phi) * sinTheta;
    const float sp = std::sin(phi) * sinTheta;
    return {d.x * cosTheta + e1.x * cp + e2.x * sp, d.y * cosTheta + e1.y * cp + e2.y * sp,
            d.z * cosTheta + e1.z * cp + e2.z * sp};
}

// Births one particle that has already lived `age` seconds of the current step.
void ParticleEmitter::Spawn(float age) {
    const ParticleVector direction = EmissionDirection();
    const uint32_t serial = serial_++;
    if (count_ >= settings_.maxParticles || age >= settings_.lifetime) return;
    Particle& p = particles_[static_cast<size_t>(count_++)];
    p.position = settings_.position;
    p.velocity = {direction.x * settings_.startSpeed, direction.y * settings_.startSpeed,
                  direction.z * settings_.startSpeed};
    p.age = 0.0f;
    p.lifetime = settings_.lifetime;
    p.size = settings_.startSize;
    p.serial = serial;
    Integrate(p, settings_.gravity, age);
    Colour(p, settings_);
}

void ParticleEmitter::Emit(int count) {
    for (int i = 0; i < count; ++i) Spawn(0.0f);
}

void ParticleEmitter::Step(float frameSeconds) {
    if (!(frameSeconds > 0.0f)) return;
    const float dt = frameSeconds * settings_.simulationSpeed;
    if (dt <= 0.0f) return;
    simulated_ += dt;

    // Age and move the living, keeping emission order while dropping the expired.
    int kept = 0;
    for (int i = 0; i < count_; ++i) {
        Particle p = particles_[static_cast<size_t>(i)];
        Integrate(p, settings_.gravity, dt);
        if (p.age >= p.lifetime) continue;
        Colour(p, settings_);
        particles_[static_cast<size_t>(kept++)] = p;
    }
    count_ = kept;

    if (!settings_.emitting || settings_.rate <= 0.0f) return;
    // The m-th emission due in this step happened (p1 − m) / rate seconds before its end.
    const double rate = settings_.rate;
    const double p1 = pending_ + rate * dt;
    // A hair of tolerance, so an emission due exactly at the end of the step is not lost to
    // rounding of the accumulated frame times.
    const auto due = static_cast<int64_t>(std::floor(p1 + 1e-6));
    for (int64_t m = 1; m <= due; ++m) {
        Spawn(static_cast<float>(std::max(0.0, (p1 - static_cast<double>(m)) / rate)));
    }
    pending_ = std::max(0.0, p1 - static_cast<double>(due));
}

void ParticleEmitter::Prewarm() {
    if (!(settings_.prewarm > 0.0f) || simulated_ != 0.0) return;
    const float speed = settings_.simulationSpeed;
    settings_.simulationSpeed = 1.0f;
    Step(settings_.prewarm);
    settings_.simulationSpeed = speed;
}

}  // namespace kn
