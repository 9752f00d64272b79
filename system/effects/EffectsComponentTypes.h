#pragma once
// The effect buttons and the equalizer's text list as the packages' UI copies carry them.
#include "engine/prefab/ComponentRegistry.h"

namespace kinora {

void RegisterEffectsComponentTypes(kn::ComponentRegistry& registry);

}  // namespace kinora
