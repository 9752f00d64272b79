/*
 * Points the shared `instance` at the newest object, replacing any earlier one.
 */
#include "system/packages/OverlayParentSetter.h"

namespace kinora {

void OverlayParentSetter::Awake() { instance = this; }

}  // namespace kinora
