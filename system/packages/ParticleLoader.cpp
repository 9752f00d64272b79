/*
 * Sets the shared `instance` to this object; a second object would replace it.
 */
#include "system/packages/ParticleLoader.h"

namespace kinora {

void ParticleLoader::Awake() { instance = this; }

}  // namespace kinora
