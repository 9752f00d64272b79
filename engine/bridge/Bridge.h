#pragma once
// The registry of host classes by fully qualified name, and the current activity object.
// Hosts register their classes before the system calls them; the system never holds a class
// directly, it opens a BridgeClassHandle by name. Thread-safe.
#include "engine/bridge/ActivityObject.h"
#include "engine/bridge/BridgeClass.h"

#include <memory>
#include <string>

namespace kn {

class Bridge {
public:
    // Registers `cls` under `name`, replacing whatever was registered under it before.
    static void Register(const std::string& name, std::shared_ptr<BridgeClass> cls);
    // Removes the class registered under `name`, if any.
    static void Unregister(const std::string& name);
    // Removes the class under `name` only when it is `cls`: lets an owner remove itself without
    // taking away a replacement registered after it.
    static void Unregister(const std::string& name, const BridgeClass& cls);
    // The class under `name`, or null.
    static std::shared_ptr<BridgeClass> Find(const std::string& name);

    // The object that hosts the engine view, as the host last set it (id 0 before that).
    static ActivityObject CurrentActivity();
    static void SetCurrentActivity(ActivityObject activity);
};

}  // namespace kn
