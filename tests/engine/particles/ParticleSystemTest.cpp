#include "engine/particles/ParticleSystem.h"

#include <gtest/gtest.h>

#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"

namespace kn {
namespace {

TEST(ParticleSystem, StepsWithTheFrameClockAndItsSpeed) {
    Engine engine;  // fixed 60 fps steps
    GameObject* object = engine.CreateScene("fx").CreateObject("sparks");
    ParticleEmitterSettings settings;
    settings.rate = 30;
    settings.lifetime = 100;
    auto* system = object->AddComponent<ParticleSystem>(settings);
    engine.RunFrames(60);
    // The first frame has its nominal length too; allow one particle either way.
    EXPECT_NEAR(system->emitter().ParticleCount(), 30, 1);
    const int before = system->emitter().ParticleCount();
    const ParticleSystem::MainModule main = system->main();
    main.SetSimulationSpeed(2);
    EXPECT_EQ(main.simulationSpeed(), 2.0f);
    engine.RunFrames(60);
    EXPECT_EQ(system->emitter().ParticleCount() - before, 60);

    engine.Destroy(object);
    engine.Step();
    EXPECT_FALSE(main.IsValid());
    main.SetSimulationSpeed(5);  // a handle outliving its system does nothing
    EXPECT_EQ(main.simulationSpeed(), 1.0f);
}

// A prewarmed system shows its particles in the first frame it is active, also when it starts
// inactive (as the effects of a package do, until one is chosen), and only the first time.
TEST(ParticleSystem, APrewarmedSystemIsFullTheFirstTimeItIsActive) {
    Engine engine;
    GameObject* object = engine.CreateScene("fx").CreateObject("sparks");
    object->SetActive(false);
    ParticleEmitterSettings settings;
    settings.rate = 10;
    settings.lifetime = 3;
    settings.prewarm = 3;
    auto* system = object->AddComponent<ParticleSystem>(settings);
    engine.RunFrames(5);
    EXPECT_EQ(system->emitter().ParticleCount(), 0);
    object->SetActive(true);
    EXPECT_NEAR(system->emitter().ParticleCount(), 30, 1);
    engine.RunFrames(30);
    const double simulated = system->emitter().SimulatedSeconds();
    object->SetActive(false);
    object->SetActive(true);
    EXPECT_EQ(system->emitter().SimulatedSeconds(), simulated);
}

}  // namespace
}  // namespace kn
