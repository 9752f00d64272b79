/*
 * Waking points instance at this frame panel loader, replacing any earlier.
 */
#include "system/packages/FrameUILoader.h"

namespace kinora {

void FrameUILoader::Awake() { instance = this; }

}  // namespace kinora
