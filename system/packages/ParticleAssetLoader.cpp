/*
 * Stores the waking object in the shared `instance`, overwriting any earlier one.
 */
#include "system/packages/ParticleAssetLoader.h"

namespace kinora {

void ParticleAssetLoader::Awake() { instance = this; }

}  // namespace kinora
