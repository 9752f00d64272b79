/*
 * Each frame parent setter that wakes overwrites the shared instance.
 */
#include "system/packages/FrameParentSetter.h"

namespace kinora {

void FrameParentSetter::Awake() { instance = this; }

}  // namespace kinora
