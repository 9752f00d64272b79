#pragma once
// What a host implements for one of its classes: static operations called by method name.
#include "engine/bridge/BridgeArg.h"

#include <optional>
#include <string>
#include <vector>

namespace kn {

class BridgeClass {
public:
    virtual ~BridgeClass() = default;

    // Runs `method` with `args` in order, synchronously, on the caller's (main) thread.
    // Returns the method's text result, or no value for a method that returns nothing.
    // Throws BridgeError for an unknown method (BridgeError::MethodNotFound) and when the
    // operation fails; other exceptions are turned into a BridgeError by the caller's handle.
    virtual std::optional<std::string> CallStatic(const std::string& method,
                                                  const std::vector<BridgeArg>& args) = 0;
};

}  // namespace kn
