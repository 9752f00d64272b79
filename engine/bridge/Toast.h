#pragma once
// Short notices to the user. The host shows them (on Android, a short toast); with no host
// sink set, a notice goes to the log at info level as "Toast: <text>". Thread-safe; the sink
// runs on the thread that called Show, outside any lock of ours.
#include <functional>
#include <string>

namespace kn {

class Toast {
public:
    using Sink = std::function<void(const std::string& text)>;

    static void Show(const std::string& text);
    // Installs `sink` (an empty one restores the log) and returns the one it replaces, so a
    // temporary owner can put it back.
    static Sink SetSink(Sink sink);
};

}  // namespace kn
