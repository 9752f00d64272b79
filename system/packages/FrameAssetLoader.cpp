/*
 * Waking a second frame package loader redirects instance to it.
 */
#include "system/packages/FrameAssetLoader.h"

namespace kinora {

void FrameAssetLoader::Awake() { instance = this; }

}  // namespace kinora
