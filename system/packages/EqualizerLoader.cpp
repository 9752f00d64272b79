/*
 * A later equalizer scene loader replaces an earlier one as instance.
 */
#include "system/packages/EqualizerLoader.h"

namespace kinora {

void EqualizerLoader::Awake() { instance = this; }

}  // namespace kinora
