/*
 * The latest overlay package loader to wake becomes the shared instance.
 */
#include "system/packages/OverlayAssetLoader.h"

namespace kinora {

void OverlayAssetLoader::Awake() { instance = this; }

}  // namespace kinora
