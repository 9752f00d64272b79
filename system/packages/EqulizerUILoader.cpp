/*
 * The equalizer panel loader that wakes last holds the shared instance.
 */
#include "system/packages/EqulizerUILoader.h"

namespace kinora {

void EqulizerUILoader::Awake() { instance = this; }

}  // namespace kinora
