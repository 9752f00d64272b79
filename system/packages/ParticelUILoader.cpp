/*
 * Makes the most recently woken object reachable through the shared `instance`.
 */
#include "system/packages/ParticelUILoader.h"

namespace kinora {

void ParticelUILoader::Awake() { instance = this; }

}  // namespace kinora
