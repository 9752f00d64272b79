/*
 * Checks the particle simulation by numbers alone, with no drawing. Each test fills in settings,
 * builds an emitter, advances it by fixed steps and compares the count, ages, positions,
 * velocities or colours with values worked out by hand or with a second emitter. The first
 * particle is born after 1/rate seconds, and Particles() lists the oldest first; many expected
 * values rest on these two facts. Randomness comes from the seed, so equal settings and equal
 * steps give equal runs.
 */
#include "engine/particles/ParticleEmitter.h"

#include <gtest/gtest.h>

#include <ostream>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace kn {
namespace {

void StepFrames(ParticleEmitter& emitter, float dt, int steps) {
    for (int i = 0; i < steps; ++i) emitter.Step(dt);
}

// A lifetime of 1000 s outlasts the runs in these tests, so nothing expires and the count equals
// the number of births.
ParticleEmitterSettings Lasting(float rate) {
    ParticleEmitterSettings s;
    s.rate = rate;
    s.lifetime = 1000.0f;
    return s;
}

// One emission run: steps of dt seconds at the given rate, and the whole number of particles that
// should then exist.
struct RateCase {
    float rate;
    float dt;
    int steps;
    int expected;
};
// How the case reads in test names and failures.
inline void PrintTo(const RateCase& c, std::ostream* os) { *os << c.rate << "/s at " << c.dt << " s steps"; }

class EmissionRate : public testing::TestWithParam<RateCase> {};

TEST_P(EmissionRate, CountAfterTIsRateTimesT) {
    const RateCase c = GetParam();
    ParticleEmitter emitter(Lasting(c.rate));
    StepFrames(emitter, c.dt, c.steps);
    EXPECT_EQ(emitter.ParticleCount(), c.expected) << "rate " << c.rate << " dt " << c.dt;
}

// Covers several particles in one step (1000/s at 0.5 s), many steps per particle (7/s at 1/144
// s), a fraction left over (0.5/s for 5 s is 2.5, so 2) and no emission at all. Step lengths such
// as 1/60 are not exact in binary, so rounding must not lose a particle on the last step.
INSTANTIATE_TEST_SUITE_P(Rates, EmissionRate,
                         testing::Values(RateCase{10, 1.0f / 60, 120, 20}, RateCase{25, 0.1f, 10, 25},
                                         RateCase{7, 1.0f / 144, 144 * 3, 21}, RateCase{1000, 0.5f, 2, 1000},
                                         RateCase{0.5f, 1.0f / 30, 30 * 5, 2}, RateCase{0, 0.1f, 10, 0}));

TEST(ParticleEmitter, ParticlesExpireAtTheEndOfTheirLifetime) {
    ParticleEmitterSettings s;
    s.rate = 10;
    s.lifetime = 0.45f;
    ParticleEmitter emitter(s);
    // Births come at 0.1, 0.2 and so on up to 2.0 s. Those from 1.6 s onwards are at most 0.4 s
    // old, which leaves five.
    StepFrames(emitter, 0.05f, 40);  // 2 s: only those born in the last 0.45 s remain
    EXPECT_EQ(emitter.ParticleCount(), 5);
    for (const Particle& p : emitter.Particles()) EXPECT_LT(p.age, 0.45f);
    // Stop ends the births, while the particles already there go on ageing with each step.
    emitter.Stop();
    StepFrames(emitter, 0.05f, 8);  // 0.4 s: the youngest is still there
    EXPECT_EQ(emitter.ParticleCount(), 1);
    // The last particle was born at 2.0 s and is now 0.5 s old, past its 0.45 s.
    emitter.Step(0.1f);
    EXPECT_EQ(emitter.ParticleCount(), 0);
}

TEST(ParticleEmitter, SpeedTwoEqualsTwiceTheTime) {
    ParticleEmitterSettings s;
    s.rate = 40;
    s.lifetime = 0.8f;
    s.startSpeed = 3;
    s.spreadDegrees = 30;
    s.gravity = {0.5f, -9.81f, 0};
    s.startColor = {1, 0, 0, 1};
    s.endColor = {0, 0, 1, 0};
    s.seed = 77;
    ParticleEmitter fast(s);
    ParticleEmitter slow(s);
    fast.SetSimulationSpeed(2);
    // 90 steps at double speed and 180 at normal speed both simulate 3 s. The fast emitter takes
    // longer steps, so values are compared with a tolerance.
    StepFrames(fast, 1.0f / 60, 90);
    StepFrames(slow, 1.0f / 60, 180);
    ASSERT_EQ(fast.ParticleCount(), slow.ParticleCount());
    ASSERT_GT(fast.ParticleCount(), 20);
    for (int i = 0; i < fast.ParticleCount(); ++i) {
        const Particle& a = fast.Particles()[static_cast<size_t>(i)];
        const Particle& b = slow.Particles()[static_cast<size_t>(i)];
        // Serials must match first; otherwise the lists would be out of step and the comparisons
        // below would pair different particles.
        ASSERT_EQ(a.serial, b.serial);
        EXPECT_NEAR(a.age, b.age, 1e-4);
        EXPECT_NEAR(a.position.x, b.position.x, 1e-3);
        EXPECT_NEAR(a.position.y, b.position.y, 1e-3);
        EXPECT_NEAR(a.position.z, b.position.z, 1e-3);
        EXPECT_NEAR(a.color.b, b.color.b, 1e-3);
    }
    EXPECT_NEAR(fast.SimulatedSeconds(), slow.SimulatedSeconds(), 1e-4);
}

TEST(ParticleEmitter, SpeedZeroFreezesAndNegativeCountsAsZero) {
    ParticleEmitter emitter(Lasting(10));
    StepFrames(emitter, 0.1f, 5);
    emitter.SetSimulationSpeed(-3);
    EXPECT_EQ(emitter.SimulationSpeed(), 0.0f);
    // A copy, not a reference, so that the later steps cannot change the value compared against.
    const Particle before = emitter.Particles()[0];
    StepFrames(emitter, 0.1f, 5);
    EXPECT_EQ(emitter.ParticleCount(), 5);
    EXPECT_EQ(emitter.Particles()[0].age, before.age);
}

TEST(ParticleEmitter, GravityPullsDownInClosedForm) {
    ParticleEmitterSettings s = Lasting(1);
    s.startSpeed = 0;
    s.gravity = {0, -10, 0};
    s.position = {2, 3, 0};
    ParticleEmitter emitter(s);
    StepFrames(emitter, 1.0f / 60, 150);  // 2.5 s: particles born at 1 s and 2 s
    ASSERT_EQ(emitter.ParticleCount(), 2);
    for (const Particle& p : emitter.Particles()) {
        EXPECT_FLOAT_EQ(p.position.x, 2);
        // At 2.5 s the ages are 1.5 and 0.5 s, which gives heights of 3 - 5 * 2.25 = -8.25 and 3 -
        // 5 * 0.25 = 1.75.
        EXPECT_NEAR(p.position.y, 3 - 5 * p.age * p.age, 1e-3);
        EXPECT_NEAR(p.velocity.y, -10 * p.age, 1e-3);
    }
    EXPECT_LT(emitter.Particles()[0].position.y, emitter.Particles()[1].position.y);  // older fell further
}

TEST(ParticleEmitter, StartSpeedAlongTheDirectionWithoutSpread) {
    ParticleEmitterSettings s = Lasting(2);
    s.direction = {3, 0, 4};  // normalised: (0.6, 0, 0.8)
    s.startSpeed = 5;
    s.startSize = 0.25f;
    s.picture = {42};
    ParticleEmitter emitter(s);
    // One second at 2 per second gives births at 0.5 and 1.0 s, so the first particle is 0.5 s old
    // and has moved 1.5 along x.
    StepFrames(emitter, 0.25f, 4);
    ASSERT_EQ(emitter.ParticleCount(), 2);
    const Particle& p = emitter.Particles()[0];
    // The direction has length 5 before normalising; its unit vector times the speed of 5 gives
    // (3, 0, 4) again.
    EXPECT_NEAR(p.velocity.x, 3, 1e-5);
    EXPECT_NEAR(p.velocity.z, 4, 1e-5);
    EXPECT_NEAR(p.position.x, 3 * p.age, 1e-4);
    EXPECT_EQ(p.size, 0.25f);
    EXPECT_EQ(emitter.Main().picture.id, 42u);
}

TEST(ParticleEmitter, SpreadStaysInsideTheCone) {
    // Runs once in space and once in the plane, where z must stay exactly zero.
    for (bool planar : {false, true}) {
        ParticleEmitterSettings s = Lasting(500);
        s.spreadDegrees = 20;
        s.planar = planar;
        ParticleEmitter emitter(s);
        // A single step of one second emits 500 particles, enough for some to come near the edge
        // of the cone.
        emitter.Step(1);
        float widest = 0;
        for (const Particle& p : emitter.Particles()) {
            const float speed = std::sqrt(p.velocity.x * p.velocity.x + p.velocity.y * p.velocity.y +
                                          p.velocity.z * p.velocity.z);
            EXPECT_NEAR(speed, 5, 1e-3);
            // The angle from the y axis, which is the emitter's direction when none is set.
            // Rounding can push the quotient just above 1, where acos gives no number, hence the
            // clamp.
            const float angle = std::acos(std::clamp(p.velocity.y / speed, -1.0f, 1.0f)) * 180 / 3.14159265f;
            widest = std::max(widest, angle);
            if (planar) {
                EXPECT_EQ(p.velocity.z, 0.0f);
            }
        }
        EXPECT_LE(widest, 20.01f);
        EXPECT_GT(widest, 15.0f) << "planar " << planar;  // the cone is used, not just its axis
    }
}

TEST(ParticleEmitter, ColourMovesFromStartToEndOverLife) {
    ParticleEmitterSettings s;
    // With a rate of 0 the only particle is the one from Emit, so its age is known exactly.
    s.rate = 0;
    s.lifetime = 2;
    s.startColor = {1, 0, 0, 1};
    s.endColor = {0, 1, 0, 0};
    ParticleEmitter emitter(s);
    emitter.Emit(1);
    EXPECT_FLOAT_EQ(emitter.Particles()[0].color.r, 1);
    // 0.5 s of a 2 s life is a quarter of the way: red falls from 1 to 0.75, green rises to 0.25,
    // and alpha falls to 0.75.
    emitter.Step(0.5f);
    const ParticleColor c = emitter.Particles()[0].color;
    EXPECT_FLOAT_EQ(c.r, 0.75f);
    EXPECT_FLOAT_EQ(c.g, 0.25f);
    EXPECT_FLOAT_EQ(c.a, 0.75f);
}

TEST(ParticleEmitter, SameSeedSameRunOtherSeedOtherRun) {
    // Returns the sideways velocities of one second's births; the wide spread makes them depend
    // strongly on the random numbers.
    auto runWith = [](uint32_t seed) {
        ParticleEmitterSettings s = Lasting(30);
        s.spreadDegrees = 90;
        s.seed = seed;
        ParticleEmitter emitter(s);
        StepFrames(emitter, 1.0f / 30, 30);
        std::vector<float> xs;
        for (const Particle& p : emitter.Particles()) xs.push_back(p.velocity.x);
        return xs;
    };
    EXPECT_EQ(runWith(5), runWith(5));
    EXPECT_NE(runWith(5), runWith(6));
}

TEST(ParticleEmitter, RestartRepeatsTheRun) {
    ParticleEmitterSettings s = Lasting(30);
    s.spreadDegrees = 45;
    ParticleEmitter emitter(s);
    StepFrames(emitter, 0.1f, 5);
    // Half a second at 30 per second gives about 15 particles, so the third exists in both runs.
    // The steps are identical, so the values must match exactly and not just closely.
    const float first = emitter.Particles()[2].velocity.x;
    emitter.Restart();
    EXPECT_EQ(emitter.ParticleCount(), 0);
    StepFrames(emitter, 0.1f, 5);
    EXPECT_EQ(emitter.Particles()[2].velocity.x, first);
}

TEST(ParticleEmitter, NeverMoreThanMaxParticles) {
    ParticleEmitterSettings s = Lasting(1000);
    s.maxParticles = 50;
    ParticleEmitter emitter(s);
    // 1000 particles would be born in this second, but the cap holds at 50. Emit obeys it too, and
    // lowering it removes the surplus at once, without a step.
    StepFrames(emitter, 0.1f, 10);
    EXPECT_EQ(emitter.ParticleCount(), 50);
    emitter.Emit(10);
    EXPECT_EQ(emitter.ParticleCount(), 50);
    emitter.SetMaxParticles(20);
    EXPECT_EQ(emitter.ParticleCount(), 20);
}

// Prewarming runs the emitter `prewarm` seconds at speed 1 whatever its simulation speed: it is
// then exactly where a fresh one is after that long, and only a fresh (or restarted) emitter
// is prewarmed.
TEST(ParticleEmitter, PrewarmStartsWhereThatLongARunWouldBe) {
    ParticleEmitterSettings s;
    s.rate = 5;
    s.lifetime = 4;
    s.startSpeed = 100;
    s.spreadDegrees = 20;
    s.planar = true;
    s.gravity = {0, -10, 0};
    s.seed = 9;
    ParticleEmitter ran(s);
    // 240 steps of 1/60 s are 4 s, the same span that the other emitter is prewarmed for.
    StepFrames(ran, 1.0f / 60, 240);
    s.prewarm = 4;
    ParticleEmitter warmed(s);
    // If prewarming followed this speed it would cover only 0.8 s, and the counts and ages below
    // would differ.
    warmed.SetSimulationSpeed(0.2f);
    warmed.Prewarm();
    EXPECT_EQ(warmed.SimulationSpeed(), 0.2f);
    ASSERT_EQ(warmed.ParticleCount(), ran.ParticleCount());
    // 5 per second for 4 s makes 20 births; a little room is left for those at the very ends of
    // the span.
    ASSERT_GE(warmed.ParticleCount(), 18);
    float highest = 0;
    for (int i = 0; i < warmed.ParticleCount(); ++i) {
        const Particle& a = warmed.Particles()[static_cast<size_t>(i)];
        const Particle& b = ran.Particles()[static_cast<size_t>(i)];
        EXPECT_NEAR(a.age, b.age, 1e-3);
        EXPECT_NEAR(a.position.x, b.position.x, 0.05);
        EXPECT_NEAR(a.position.y, b.position.y, 0.05);
        highest = std::max(highest, a.position.y);
    }
    // The oldest particle is about 3.8 s old. Even at the cone's edge of 20 degrees it has risen
    // about 94 * 3.8 - 5 * 3.8 * 3.8, roughly 285, so 250 is a sure lower bound.
    EXPECT_GT(highest, 250.0f) << "the oldest particles are far from the emitter";
    // Once only: a second call, or one after steps, changes nothing.
    warmed.Prewarm();
    // A second prewarm that took effect would show 8 s here. After Restart the time counts from
    // zero again, so the following check expects 4 s once more.
    EXPECT_NEAR(warmed.SimulatedSeconds(), 4.0, 1e-4);
    warmed.Restart();
    warmed.Prewarm();
    EXPECT_NEAR(warmed.SimulatedSeconds(), 4.0, 1e-4);
    s.prewarm = 0;
    ParticleEmitter cold(s);
    // With a prewarm of 0 the call simulates nothing, so the emitter stays empty.
    cold.Prewarm();
    EXPECT_EQ(cold.ParticleCount(), 0);
}

}  // namespace
}  // namespace kn
