/*
 * Stands in for the host on the bridge and shortens its "getDuration" answers; the scope object
 * registers it and takes it away again.
 */
#include "desktop/app/LengthCapHost.h"

#include <algorithm>

#include "desktop/host/DesktopBridge.h"
#include "desktop/media/MediaProbe.h"
#include "engine/bridge/Bridge.h"
#include "system/host/Decimal.h"

namespace kinora::desktop {

std::optional<std::string> LengthCapHost::CallStatic(const std::string& method, const std::vector<kn::BridgeArg>& args) {
    std::optional<std::string> answer = host_.CallStatic(method, args);
    if (method != "getDuration" || !answer) return answer;
    const std::optional<double> seconds = ParseDecimal(*answer);
    // An answer that is no number or lies within the cap passes unchanged: with a cap of 10, "8"
    // stays and "12.5" becomes 10.
    if (!seconds || *seconds <= seconds_) return answer;
    return MediaProbe::FormatSeconds(seconds_);
}

LengthCapScope::LengthCapScope(std::string className, DesktopBridge& host, double seconds)
    : className_(std::move(className)), host_(std::make_shared<LengthCapHost>(host, seconds)) {
    kn::Bridge::Register(className_, host_);
}

LengthCapScope::~LengthCapScope() { kn::Bridge::Unregister(className_, *host_); }

}  // namespace kinora::desktop
