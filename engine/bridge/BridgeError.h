#pragma once
// The one exception of the bridge: a missing class or method, or a failure inside the host.
// what() is the text the system reports (in a log line or a toast), so it must read well alone.
#include <stdexcept>
#include <string>

namespace kn {

class BridgeError : public std::runtime_error {
public:
    explicit BridgeError(const std::string& message) : std::runtime_error(message) {}

    static BridgeError ClassNotFound(const std::string& className) {
        return BridgeError("class not found: " + className);
    }
    // For hosts: what a class answers for a method it does not have.
    static BridgeError MethodNotFound(const std::string& className, const std::string& method) {
        return BridgeError("method not found: " + className + "." + method);
    }
};

}  // namespace kn
