/*
 * Makes the equalizer package loader that woke last the shared instance.
 */
#include "system/packages/EqualizerAssetLoader.h"

namespace kinora {

void EqualizerAssetLoader::Awake() { instance = this; }

}  // namespace kinora
