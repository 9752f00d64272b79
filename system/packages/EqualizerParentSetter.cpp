/*
 * On waking, an equalizer parent setter takes over the shared instance.
 */
#include "system/packages/EqualizerParentSetter.h"

namespace kinora {

void EqualizerParentSetter::Awake() { instance = this; }

}  // namespace kinora
