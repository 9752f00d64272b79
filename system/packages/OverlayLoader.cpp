/*
 * An overlay scene loader claims instance on waking, displacing any predecessor.
 */
#include "system/packages/OverlayLoader.h"

namespace kinora {

void OverlayLoader::Awake() { instance = this; }

}  // namespace kinora
