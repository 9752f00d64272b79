/*
 * The shared instance follows whichever frame scene loader woke last.
 */
#include "system/packages/FrameLoader.h"

namespace kinora {

void FrameLoader::Awake() { instance = this; }

}  // namespace kinora
