#pragma once
// A caller's handle on a host class, by fully qualified name. Opening never fails: the class is
// looked up in the registry at each call, so a host may register (or replace) it later, and a
// class that is missing makes each call fail on its own.
#include "engine/bridge/BridgeArg.h"

#include <optional>
#include <string>
#include <vector>

namespace kn {

class BridgeClassHandle {
public:
    BridgeClassHandle() = default;  // names no class: every call fails with "class not found: "
    explicit BridgeClassHandle(std::string className);

    const std::string& ClassName() const { return className_; }

    // Calls a host method and ignores any text it returns.
    // Throws BridgeError: "class not found: <class>" when nothing is registered under the name,
    // the host's own message for an unknown method or a failure (a host exception that is not a
    // BridgeError is rethrown as one carrying its what()).
    void CallStatic(const std::string& method, const std::vector<BridgeArg>& args = {}) const;

    // Calls a host method that returns a text. A method that returns nothing yields no value
    // rather than an error, as a host's null string would; failures throw as CallStatic does.
    std::optional<std::string> CallStaticString(const std::string& method,
                                                const std::vector<BridgeArg>& args = {}) const;

private:
    std::optional<std::string> Invoke(const std::string& method,
                                      const std::vector<BridgeArg>& args) const;

    std::string className_;
};

}  // namespace kn
