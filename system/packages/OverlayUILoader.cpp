/*
 * Points the shared `instance` at whichever loader object woke last.
 */
#include "system/packages/OverlayUILoader.h"

namespace kinora {

void OverlayUILoader::Awake() { instance = this; }

}  // namespace kinora
