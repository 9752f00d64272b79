/*
 * Wraps static calls to the host bridge so that a BridgeError becomes a report and a plain result.
 * The recorder functions fix the method name, the argument order and the kind of report, and go
 * through Call, which does the catching; CallString does the same for methods that return a text.
 */
#include "system/host/HostCalls.h"

#include "engine/bridge/BridgeError.h"
#include "engine/bridge/Toast.h"
#include "engine/log/Log.h"

namespace kinora {

// The message is joined on without a separator, so "timeout" is logged as "ABC: wrongtimeout". The
// toast shows the message alone.
void HostCalls::ReportFailure(Report report, const std::string& message) {
    switch (report) {
        case Report::Wrong: kn::Log::Error("ABC: wrong" + message); return;
        case Report::WrongMethodNotFound: kn::Log::Error("ABC: wrong  method not found" + message); return;
        case Report::WrongInitCapturing: kn::Log::Error("ABC: wrong initCapturing not call" + message); return;
        case Report::Toast: kn::Toast::Show(message); return;
    }
}

bool HostCalls::Call(const kn::BridgeClassHandle& bridge, const std::string& method,
                     const std::vector<kn::BridgeArg>& args, Report report) {
    try {
        bridge.CallStatic(method, args);
        return true;
    } catch (const kn::BridgeError& e) {
        ReportFailure(report, e.what());
        return false;
    }
}

std::optional<std::string> HostCalls::CallString(const kn::BridgeClassHandle& bridge,
                                                 const std::string& method,
                                                 const std::vector<kn::BridgeArg>& args, Report report) {
    try {
        // A host that returned nothing also ends in an empty optional, but without a report; the
        // caller sees the same result in both cases.
        return bridge.CallStaticString(method, args);
    } catch (const kn::BridgeError& e) {
        ReportFailure(report, e.what());
        return std::nullopt;
    }
}

bool HostCalls::InitCapturingDemo(const kn::BridgeClassHandle& bridge, kn::ActivityObject activity,
                                  int videoWidth, int videoHeight, int videoFrameRate, int videoBitRate) {
    // The list is positional: activity, width, height, frame rate, bit rate. Swapping two of the
    // integers would still compile.
    return Call(bridge, "initCapturingDemo", {activity, videoWidth, videoHeight, videoFrameRate, videoBitRate},
                Report::WrongInitCapturing);
}

bool HostCalls::StartCapturing(const kn::BridgeClassHandle& bridge) {
    return Call(bridge, "startCapturing", {});
}

bool HostCalls::RenderFrame(const kn::BridgeClassHandle& bridge, int textureHandle) {
    // Reused across frames so the per-frame call allocates nothing; the main thread is the only
    // caller, and the host must not keep the arguments past the call.
    static const std::string method = "renderFrame";
    // Created with one element so that the assignment below has a slot to overwrite on each frame.
    static std::vector<kn::BridgeArg> args(1);
    args[0] = textureHandle;
    return Call(bridge, method, args);
}

bool HostCalls::StopCapturing(const kn::BridgeClassHandle& bridge) {
    return Call(bridge, "stopCapturing", {});
}

}  // namespace kinora
