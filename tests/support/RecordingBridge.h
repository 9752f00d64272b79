#pragma once
// A host class for tests: registered under a class name while it exists, it records every call
// (including the ones it fails) and every toast, answers methods with set texts and fails the
// methods it is told to fail. Main-thread use; not for calls from several threads at once.
#include "engine/bridge/BridgeArg.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kn {

struct RecordedCall {
    std::string method;
    std::vector<BridgeArg> args;
    std::vector<std::string> printable;  // ToPrintable of each argument, in order

    // "method(arg, arg, ...)" with printable arguments.
    std::string Printable() const;
};

class RecordingBridge {
public:
    using Handler = std::function<std::optional<std::string>(const std::vector<BridgeArg>& args)>;

    // Registers under `className` and takes over the toast sink; the destructor undoes both
    // (the previous toast sink comes back, so nest bridges in stack order).
    explicit RecordingBridge(std::string className);
    ~RecordingBridge();
    RecordingBridge(const RecordingBridge&) = delete;
    RecordingBridge& operator=(const RecordingBridge&) = delete;

    const std::string& ClassName() const;

    // `method` returns `text` from now on (other methods return nothing).
    void Answer(const std::string& method, std::string text);
    // `method` throws BridgeError(message) from now on; overrides an answer.
    void Fail(const std::string& method, std::string message);
    // `method` runs `handler` (after being recorded); for hosts that react inside the call.
    void Handle(const std::string& method, Handler handler);
    // Only these methods exist from now on; any other throws BridgeError::MethodNotFound.
    // By default every method exists.
    void OnlyKnow(std::vector<std::string> methods);

    std::vector<RecordedCall> Calls() const;
    std::vector<RecordedCall> CallsTo(const std::string& method) const;
    std::vector<std::string> Methods() const;  // method names of Calls(), in order
    std::vector<std::string> Toasts() const;
    void Clear();  // forgets calls and toasts, keeps answers and failures

private:
    class Endpoint;
    std::shared_ptr<Endpoint> endpoint_;
};

}  // namespace kn
