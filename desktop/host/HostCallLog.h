#pragma once
// What the system asked of the desktop host: every bridge call (and toast) in order, kept in
// memory for tests and tools and, when a log stream is set, written to it as one JSON line per
// call:
//   {"seq":1,"method":"getDuration","args":["/music/a.mp3"],"result":"12.5"}
//   {"seq":2,"method":"initCapturingDemo","args":[{"activity":1},720,1280,30,3000]}
//   {"seq":3,"method":"renderFrame","args":[7],"error":"…"}
// Texts are JSON strings, whole numbers JSON numbers, the activity {"activity":<id>}.
// Thread-safe.
#include "engine/bridge/BridgeArg.h"

#include <cstdint>
#include <mutex>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace kinora::desktop {

struct HostCall {
    int64_t seq = 0;  // from 1, across all calls of this log
    std::string method;
    std::vector<kn::BridgeArg> args;
    std::optional<std::string> result;  // the text returned to the system, if any
    std::string error;                  // the failure reported to the system, if it failed
};

class HostCallLog {
public:
    // Adds a call; `keep` false counts and logs it without keeping it in memory (the per-frame
    // call, so a long recording does not grow the record). Returns the call's seq.
    int64_t Add(HostCall call, bool keep = true);

    // Lines go to `out` from now on (null stops them). Each line is flushed as it is written.
    void SetStream(std::ostream* out);

    bool Streaming() const;  // a stream is set

    std::vector<HostCall> Calls() const;
    std::vector<HostCall> CallsOf(const std::string& method) const;
    int64_t Count() const;

    static std::string ToJsonLine(const HostCall& call);

private:
    mutable std::mutex mutex_;
    std::vector<HostCall> calls_;
    int64_t count_ = 0;
    std::ostream* out_ = nullptr;
};

}  // namespace kinora::desktop
