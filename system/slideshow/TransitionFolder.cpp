/*
 * Picks the transition directory; an empty KINORA_TRANSITION_DIR counts as unset and gives the
 * built-in default.
 */
#include "system/slideshow/TransitionFolder.h"

#include <cstdlib>

namespace kinora {

std::string TransitionFolder() {
    if (const char* dir = std::getenv("KINORA_TRANSITION_DIR"); dir && *dir) return dir;
    return KINORA_DEFAULT_TRANSITION_DIR;
}

}  // namespace kinora
