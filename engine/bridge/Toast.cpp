/*
 * Hands a short text to the installed sink, or to the log when none is set; one mutex guards the
 * shared sink.
 */
#include "engine/bridge/Toast.h"

#include "engine/log/Log.h"

#include <mutex>

namespace kn {
namespace {

struct ToastState {
    std::mutex mutex;
    Toast::Sink sink;
};

ToastState& State() {
    static ToastState state;
    return state;
}

}  // namespace

void Toast::Show(const std::string& text) {
    Sink sink;
    {
        ToastState& s = State();
        std::lock_guard lock(s.mutex);
        // Copied so that the call below runs unlocked and a sink may itself call SetSink.
        sink = s.sink;
    }
    if (sink) sink(text);
    else Log::Info("Toast: " + text);
}

Toast::Sink Toast::SetSink(Sink sink) {
    ToastState& s = State();
    std::lock_guard lock(s.mutex);
    std::swap(s.sink, sink);
    return sink;
}

}  // namespace kn
