/*
 * Forwards calls by class name to whatever the registry holds at that moment. Both public calls go
 * through Invoke, which does the lookup and turns every failure into a BridgeError, so callers
 * need to catch only that type for host failures.
 */
#include "engine/bridge/BridgeClassHandle.h"

#include "engine/bridge/Bridge.h"
#include "engine/bridge/BridgeError.h"

#include <exception>

namespace kn {

BridgeClassHandle::BridgeClassHandle(std::string className) : className_(std::move(className)) {}

void BridgeClassHandle::CallStatic(const std::string& method, const std::vector<BridgeArg>& args) const {
    Invoke(method, args);
}

std::optional<std::string> BridgeClassHandle::CallStaticString(const std::string& method,
                                                               const std::vector<BridgeArg>& args) const {
    return Invoke(method, args);
}

std::optional<std::string> BridgeClassHandle::Invoke(const std::string& method,
                                                     const std::vector<BridgeArg>& args) const {
    // Holding the shared pointer for the call keeps the class alive even if the host
    // unregisters it from inside the call.
    std::shared_ptr<BridgeClass> cls = Bridge::Find(className_);
    if (!cls) throw BridgeError::ClassNotFound(className_);
    try {
        return cls->CallStatic(method, args);
    } catch (const BridgeError&) {
        // This handler must stay ahead of the std::exception one, which would also match
        // BridgeError; rethrowing keeps the original object.
        throw;
    } catch (const std::exception& e) {
        throw BridgeError(e.what());
    } catch (...) {
        // A thrown value of another type carries no message, so the class and method are named
        // instead.
        throw BridgeError("host failed in " + className_ + "." + method);
    }
}

}  // namespace kn
