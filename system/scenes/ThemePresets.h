#pragma once
// The authored effect presets for themes made on the device. The theme start draws one of all
// but the last (see ThemeAnimationController::DrawPresetIndex), so the last one is the plain
// preset kept for completeness. Keys are those of the sample effect packages and the
// transition catalogue.
#include <vector>

#include "system/host/ThemeConfigData.h"

namespace kinora {

std::vector<ThemeConfigData> ThemePresets();

}  // namespace kinora
