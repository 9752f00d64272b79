#pragma once
// Which manager a particle-style effect button drives; stored as an integer.

namespace kinora {

enum class ButtonType { particleSFX = 0, equilizerSFX = 1 };

}  // namespace kinora
