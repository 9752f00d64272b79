/*
 * Keeps the shared `instance` on the last object to wake.
 */
#include "system/packages/ParticleParentSetter.h"

namespace kinora {

void ParticleParentSetter::Awake() { instance = this; }

}  // namespace kinora
