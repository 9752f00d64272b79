#pragma once
// What the system asked of the desktop host: every bridge call (and toast) in order, kept in
// memory for tests and tools and, when a log stream is set, written to it as one JSON line per
// call:
//   {"seq":1,"method":"getDuration","args":["/music/a.mp3"],"result":"12.5"}
//   {"seq":2,"method":"initCapturingDemo","args":[{"activity":1},720,1280,30,3000]}
//   {"seq":3,"method":"renderFrame","args":[7],"error":"…"}
// Texts are JSON strings, whole numbers JSON numbers, the activity {"activity":<id>}.
// Calls too frequent to keep (the per-frame call) are tallied instead: per method, how many,
// and the first and the last of them, so that a script can still wait for and check them.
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

// The tallied calls of one method.
struct HostCallTally {
    int64_t count = 0;
    HostCall first;
    HostCall last;
};

class HostCallLog {
public:
    // Adds a call and keeps it. Returns the call's seq.
    int64_t Add(HostCall call);
    // Tallies a successful call that is not kept. Once the method has been tallied twice this
    // allocates nothing (the last call's buffers are reused) unless a stream is set.
    // Returns the call's seq.
    int64_t Tally(const std::string& method, const std::vector<kn::BridgeArg>& args);

    // Lines go to `out` from now on (null stops them). Each line is flushed as it is written.
    void SetStream(std::ostream* out);

    bool Streaming() const;  // a stream is set

    std::vector<HostCall> Calls() const;
    std::vector<HostCall> CallsOf(const std::string& method) const;
    int64_t Count() const;
    // Every call of `method`, kept or tallied.
    int64_t CountOf(const std::string& method) const;
    // The kept calls of `method` followed by its tallied first and last call (each once).
    std::vector<HostCall> SeenOf(const std::string& method) const;
    std::optional<HostCallTally> TallyOf(const std::string& method) const;
    // Calls that failed so far, and the latest of them.
    int64_t FailedCount() const;
    std::optional<HostCall> LastFailed() const;

    static std::string ToJsonLine(const HostCall& call);

private:
    mutable std::mutex mutex_;
    std::vector<HostCall> calls_;
    std::vector<HostCallTally> tallies_;  // one per tallied method; few methods, so a plain list
    int64_t count_ = 0;
    int64_t failed_ = 0;
    std::optional<HostCall> lastFailed_;
    std::ostream* out_ = nullptr;
};

}  // namespace kinora::desktop
