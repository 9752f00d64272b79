/*
 * Adds a fresh random turn to the flagged axes on every activation; the turns add up and are not
 * wrapped, so 300 followed by 200 gives 500.
 */
#include "system/views/randomParticleRotation.h"

#include <random>

#include "engine/scene/GameObject.h"
#include "engine/ui/RectTransform.h"

namespace kinora {
namespace {
float RandomTurn() {
    // One generator, seeded on first use and shared by all objects, so objects enabled together
    // draw successive values.
    static std::mt19937 generator{std::random_device{}()};
    return std::uniform_real_distribution<float>(0.0f, 1.0f)(generator) * 360.0f;
}
}  // namespace

void randomParticleRotation::OnEnable() {
    if (x) xAngle += RandomTurn();
    if (y) yAngle += RandomTurn();
    if (z)
        if (auto* rect = gameObject()->GetComponent<kn::RectTransform>()) rect->localRotation += RandomTurn();
}

}  // namespace kinora
