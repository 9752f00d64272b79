/*
 * Numbers host calls, keeps or tallies them, and writes each as a JSON line when a stream is set.
 * Add stores a call whole, while Tally overwrites the latest one of its method, and both draw from
 * one counter, so seq gives the order across the two stores. One mutex guards all of this state,
 * and the queries return copies, so callers can read them without the lock.
 */
#include "desktop/host/HostCallLog.h"

#include <nlohmann/json.hpp>

namespace kinora::desktop {
namespace {

struct ArgToJson {
    nlohmann::ordered_json operator()(const std::string& text) const { return text; }
    nlohmann::ordered_json operator()(int number) const { return number; }
    nlohmann::ordered_json operator()(const kn::ActivityObject& activity) const {
        return nlohmann::ordered_json{{"activity", activity.id}};
    }
};

}  // namespace

std::string HostCallLog::ToJsonLine(const HostCall& call) {
    nlohmann::ordered_json line;
    line["seq"] = call.seq;
    line["method"] = call.method;
    line["args"] = nlohmann::ordered_json::array();
    for (const auto& arg : call.args) line["args"].push_back(std::visit(ArgToJson{}, arg));
    if (call.result) line["result"] = *call.result;
    if (!call.error.empty()) line["error"] = call.error;
    // An indent of -1 keeps the object on one line. The replace handler swaps invalid UTF-8 for
    // the replacement character, where the default would throw and lose the call's line.
    return line.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

int64_t HostCallLog::Add(HostCall call) {
    std::lock_guard lock(mutex_);
    call.seq = ++count_;
    if (out_) *out_ << ToJsonLine(call) << std::endl;
    const int64_t seq = call.seq;
    if (!call.error.empty()) {
        ++failed_;
        // Copied before the move below empties `call`, as the seq was for the same reason.
        lastFailed_ = call;
    }
    calls_.push_back(std::move(call));
    return seq;
}

int64_t HostCallLog::Tally(const std::string& method, const std::vector<kn::BridgeArg>& args) {
    std::lock_guard lock(mutex_);
    HostCallTally* tally = nullptr;
    for (HostCallTally& t : tallies_) {
        if (t.last.method == method) tally = &t;
    }
    if (!tally) {
        tally = &tallies_.emplace_back();
        tally->last.method = method;
    }
    const int64_t seq = ++count_;
    HostCall& last = tally->last;
    last.seq = seq;
    last.args = args;  // copy-assignment keeps the vector's storage
    // True for the method's first tally alone, so `first` is a snapshot while `last` moves on:
    // after seqs 5, 6 and 9 it holds 5 and `last` holds 9.
    if (tally->count++ == 0) tally->first = last;
    if (out_) *out_ << ToJsonLine(last) << std::endl;
    return seq;
}

int64_t HostCallLog::CountOf(const std::string& method) const {
    std::lock_guard lock(mutex_);
    int64_t n = 0;
    for (const auto& call : calls_) n += call.method == method;
    for (const auto& t : tallies_) {
        if (t.last.method == method) n += t.count;
    }
    return n;
}

std::vector<HostCall> HostCallLog::SeenOf(const std::string& method) const {
    std::lock_guard lock(mutex_);
    std::vector<HostCall> found;
    for (const auto& call : calls_) {
        if (call.method == method) found.push_back(call);
    }
    for (const auto& t : tallies_) {
        if (t.last.method != method) continue;
        found.push_back(t.first);
        // With a count of 1 both are the same call, so it is listed once.
        if (t.count > 1) found.push_back(t.last);
    }
    return found;
}

std::optional<HostCallTally> HostCallLog::TallyOf(const std::string& method) const {
    std::lock_guard lock(mutex_);
    for (const auto& t : tallies_) {
        if (t.last.method == method) return t;
    }
    return std::nullopt;
}

int64_t HostCallLog::FailedCount() const {
    std::lock_guard lock(mutex_);
    return failed_;
}

std::optional<HostCall> HostCallLog::LastFailed() const {
    std::lock_guard lock(mutex_);
    return lastFailed_;
}

void HostCallLog::SetStream(std::ostream* out) {
    std::lock_guard lock(mutex_);
    // The stream is not owned and must stay valid until it is replaced or set to null. Calls
    // logged earlier are not written to it.
    out_ = out;
}

bool HostCallLog::Streaming() const {
    std::lock_guard lock(mutex_);
    return out_ != nullptr;
}

std::vector<HostCall> HostCallLog::Calls() const {
    std::lock_guard lock(mutex_);
    return calls_;
}

std::vector<HostCall> HostCallLog::CallsOf(const std::string& method) const {
    std::lock_guard lock(mutex_);
    std::vector<HostCall> found;
    for (const auto& call : calls_) {
        if (call.method == method) found.push_back(call);
    }
    return found;
}

int64_t HostCallLog::Count() const {
    std::lock_guard lock(mutex_);
    return count_;
}

}  // namespace kinora::desktop
