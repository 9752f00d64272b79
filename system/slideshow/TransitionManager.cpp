#include "system/slideshow/TransitionManager.h"

#include "engine/log/Log.h"

namespace kinora {

void TransitionManager::ApplyAnimation(const std::string& id) {
    // The animation player is wired with the transition catalogue; until a scene has one, a
    // trigger has nothing to play.
    kn::Log::Warning("TransitionManager: no transition player for \"" + id + "\"");
}

}  // namespace kinora
