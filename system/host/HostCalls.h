#pragma once
// Guarded calls to the host bridge. Every caller of the bridge (PluginInterface, SplashManager,
// VideoManager) goes through here so that a failed call is caught, reported the way its
// operation prescribes, and the caller goes on: nothing is thrown past these functions.
// Main thread only.
#include "engine/bridge/ActivityObject.h"
#include "engine/bridge/BridgeArg.h"
#include "engine/bridge/BridgeClassHandle.h"

#include <optional>
#include <string>
#include <vector>

namespace kinora {

class HostCalls {
public:
    // How a failed call is reported. Each is followed immediately by the error's message text.
    enum class Report {
        Wrong,                // error log "ABC: wrong<message>"
        WrongMethodNotFound,  // error log "ABC: wrong  method not found<message>" (selectedResolution)
        WrongInitCapturing,   // error log "ABC: wrong initCapturing not call<message>" (initCapturingDemo)
        Toast,                // a short toast carrying the message alone
    };

    static void ReportFailure(Report report, const std::string& message);

    // Calls `method`; returns false after reporting when the call failed.
    static bool Call(const kn::BridgeClassHandle& bridge, const std::string& method,
                     const std::vector<kn::BridgeArg>& args, Report report = Report::Wrong);
    // Calls a method that returns a text; no value after reporting a failure, and no value when
    // the host returned nothing (that is not reported: the callers decide what a missing text means).
    static std::optional<std::string> CallString(const kn::BridgeClassHandle& bridge,
                                                 const std::string& method,
                                                 const std::vector<kn::BridgeArg>& args,
                                                 Report report = Report::Wrong);

    // The recorder's calls, with their reports fixed here. All sizes in pixels, the frame rate
    // in frames a second, the bit rate in bits a second.
    static bool InitCapturingDemo(const kn::BridgeClassHandle& bridge, kn::ActivityObject activity,
                                  int videoWidth, int videoHeight, int videoFrameRate, int videoBitRate);
    static bool StartCapturing(const kn::BridgeClassHandle& bridge);
    // Once a captured frame, from the after-render step: allocates nothing on success.
    static bool RenderFrame(const kn::BridgeClassHandle& bridge, int textureHandle);
    static bool StopCapturing(const kn::BridgeClassHandle& bridge);
};

}  // namespace kinora
