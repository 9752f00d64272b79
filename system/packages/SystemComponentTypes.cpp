/*
 * Adds the audio and effects component types to the engine's global registry, on the first call
 * only.
 */
#include "system/packages/SystemComponentTypes.h"

#include "engine/prefab/ComponentRegistry.h"
#include "system/audio/AudioComponentTypes.h"
#include "system/effects/EffectsComponentTypes.h"

namespace kinora {

void RegisterSystemComponentTypes() {
    // A function-local static is initialised once, so later calls skip both registrations.
    static const bool registered = [] {
        kn::ComponentRegistry& registry = kn::ComponentRegistry::Global();
        RegisterAudioComponentTypes(registry);
        RegisterEffectsComponentTypes(registry);
        return true;
    }();
    (void)registered;
}

}  // namespace kinora
