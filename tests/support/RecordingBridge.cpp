#include "tests/support/RecordingBridge.h"

#include "engine/bridge/Bridge.h"
#include "engine/bridge/BridgeClass.h"
#include "engine/bridge/BridgeError.h"
#include "engine/bridge/Toast.h"

#include <algorithm>
#include <map>
#include <mutex>

namespace kn {

// Arguments "1" and "2" give "method(1, 2)"; without arguments it is "method()".
std::string RecordedCall::Printable() const {
    std::string out = method + "(";
    for (size_t i = 0; i < printable.size(); ++i) {
        if (i) out += ", ";
        out += printable[i];
    }
    return out + ")";
}

class RecordingBridge::Endpoint : public BridgeClass {
public:
    explicit Endpoint(std::string name) : className(std::move(name)) {}

    // The call is recorded first, so one that throws is still in the list. Then the first match
    // decides: an unknown method, a set failure, a handler, an answer. With none of them the call
    // returns nothing.
    std::optional<std::string> CallStatic(const std::string& method,
                                          const std::vector<BridgeArg>& args) override {
        // A copy, so the handler stays valid after the lock is released even if it replaces its
        // own entry in the table.
        Handler handler;
        {
            std::lock_guard lock(mutex);
            RecordedCall call{method, args, {}};
            for (const auto& arg : args) call.printable.push_back(ToPrintable(arg));
            calls.push_back(std::move(call));
            // While known is unset every method exists; an empty list, in contrast, refuses all of
            // them.
            if (known && std::find(known->begin(), known->end(), method) == known->end())
                throw BridgeError::MethodNotFound(className, method);
            if (auto f = failures.find(method); f != failures.end()) throw BridgeError(f->second);
            if (auto h = handlers.find(method); h != handlers.end()) handler = h->second;
            else if (auto a = answers.find(method); a != answers.end()) return a->second;
            else return std::nullopt;
        }
        return handler(args);  // outside the lock: a handler may call back into the bridge
    }

    const std::string className;
    mutable std::mutex mutex;
    std::vector<RecordedCall> calls;
    std::vector<std::string> toasts;
    std::map<std::string, std::string> answers;
    std::map<std::string, std::string> failures;
    std::map<std::string, Handler> handlers;
    std::optional<std::vector<std::string>> known;
    Toast::Sink previousToastSink;
};

RecordingBridge::RecordingBridge(std::string className)
    : endpoint_(std::make_shared<Endpoint>(std::move(className))) {
    Bridge::Register(endpoint_->className, endpoint_);
    // The sink holds a weak pointer, so it does not keep the Endpoint alive, and a toast that
    // comes after its end is dropped.
    std::weak_ptr<Endpoint> weak = endpoint_;
    endpoint_->previousToastSink = Toast::SetSink([weak](const std::string& text) {
        if (auto e = weak.lock()) {
            std::lock_guard lock(e->mutex);
            e->toasts.push_back(text);
        }
    });
}

RecordingBridge::~RecordingBridge() {
    // The earlier sink goes back first, while the Endpoint that stored it still exists.
    Toast::SetSink(std::move(endpoint_->previousToastSink));
    Bridge::Unregister(endpoint_->className, *endpoint_);
}

const std::string& RecordingBridge::ClassName() const { return endpoint_->className; }

void RecordingBridge::Answer(const std::string& method, std::string text) {
    std::lock_guard lock(endpoint_->mutex);
    endpoint_->answers[method] = std::move(text);
}

void RecordingBridge::Fail(const std::string& method, std::string message) {
    std::lock_guard lock(endpoint_->mutex);
    endpoint_->failures[method] = std::move(message);
}

void RecordingBridge::Handle(const std::string& method, Handler handler) {
    std::lock_guard lock(endpoint_->mutex);
    endpoint_->handlers[method] = std::move(handler);
}

void RecordingBridge::OnlyKnow(std::vector<std::string> methods) {
    std::lock_guard lock(endpoint_->mutex);
    endpoint_->known = std::move(methods);
}

std::vector<RecordedCall> RecordingBridge::Calls() const {
    std::lock_guard lock(endpoint_->mutex);
    return endpoint_->calls;
}

std::vector<RecordedCall> RecordingBridge::CallsTo(const std::string& method) const {
    std::lock_guard lock(endpoint_->mutex);
    std::vector<RecordedCall> out;
    for (const auto& c : endpoint_->calls)
        if (c.method == method) out.push_back(c);
    return out;
}

std::vector<std::string> RecordingBridge::Methods() const {
    std::lock_guard lock(endpoint_->mutex);
    std::vector<std::string> out;
    for (const auto& c : endpoint_->calls) out.push_back(c.method);
    return out;
}

std::vector<std::string> RecordingBridge::Toasts() const {
    std::lock_guard lock(endpoint_->mutex);
    return endpoint_->toasts;
}

// Handlers and the list of known methods stay as well, so only what was recorded starts afresh.
void RecordingBridge::Clear() {
    std::lock_guard lock(endpoint_->mutex);
    endpoint_->calls.clear();
    endpoint_->toasts.clear();
}

}  // namespace kn
