#pragma once
// The desktop host with its "getDuration" answer capped: media files read as at most `seconds`
// long, so a recording can be shorter than its music (`kinora render --max-length`). Every
// other call goes to the desktop host unchanged. Registered under the bridge class name in
// place of the host for as long as it lives.
#include <memory>
#include <string>

#include "engine/bridge/BridgeClass.h"

namespace kinora::desktop {

class DesktopBridge;

class LengthCapHost final : public kn::BridgeClass {
public:
    LengthCapHost(DesktopBridge& host, double seconds) : host_(host), seconds_(seconds) {}
    std::optional<std::string> CallStatic(const std::string& method, const std::vector<kn::BridgeArg>& args) override;

private:
    DesktopBridge& host_;
    double seconds_;
};

// Registers a LengthCapHost under `className` until destroyed.
class LengthCapScope {
public:
    LengthCapScope(std::string className, DesktopBridge& host, double seconds);
    ~LengthCapScope();
    LengthCapScope(const LengthCapScope&) = delete;
    LengthCapScope& operator=(const LengthCapScope&) = delete;

private:
    std::string className_;
    std::shared_ptr<LengthCapHost> host_;
};

}  // namespace kinora::desktop
