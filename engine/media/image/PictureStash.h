#pragma once
// Pictures decoded before anyone asked for them, kept for the decode that will: a program that
// reads its picture files early anyway (to check them, say) leaves each result here, and the
// first ImageDecodeQueue job for the same file with the same options takes it instead of
// decoding the file again. A file matches when it is the same file (by its canonical path) with
// the same size and change time as when it was decoded, so a file changed in between is decoded
// afresh. Each result is taken once; what nobody takes stays until Clear.
//
// A decode that is still running can be announced first (Expect): a request for that file and
// those options then waits until its result is put (and takes it) or the decode is given up
// (Put of a failed result, Withdraw, Clear), after which the requester decodes the file itself.
// So a program may start using its pictures before its early decodes are done, and each file
// is still decoded once. Whoever expects a result must put it or withdraw it, on every path.
// Thread: any; every call is under one lock (Take waits without holding it).
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "engine/media/image/ImageDecoder.h"

namespace kn {

class PictureStash {
public:
    static PictureStash& Shared();

    // Keeps a successful result of DecodeFile(path, options); a failed one, or a file that can
    // no longer be looked at, is not kept (its decode will report it again in its own words).
    // A pending result of the same file and options is fulfilled (or, failed, given up).
    void Put(const std::string& path, const DecodeOptions& options, DecodeResult result);
    // A decode of this file with these options is running and will Put its result (or
    // Withdraw). Nothing happens for a file that cannot be looked at.
    void Expect(const std::string& path, const DecodeOptions& options);
    // The announced decode will not put a result after all; requests waiting for it go on.
    void Withdraw(const std::string& path, const DecodeOptions& options);
    // The result kept for this file and these options, once; nothing when there is none or the
    // file changed since. Waits while that result is announced and not put yet.
    std::optional<DecodeResult> Take(const std::string& path, const DecodeOptions& options);
    // Drops every result not taken (their memory goes back) and gives up every pending one.
    void Clear();

    size_t Kept() const;       // results kept and not taken yet (pending ones not counted)
    size_t Pending() const;    // results announced and not put or withdrawn yet
    int Waiting() const;       // requests waiting for an announced result now
    int64_t TakenCount() const;  // results handed over since the program started

private:
    struct Stamp {
        std::filesystem::path file;  // canonical
        uintmax_t size = 0;
        std::filesystem::file_time_type changed{};
        bool operator==(const Stamp&) const = default;
    };
    struct Entry {
        Stamp stamp;
        DecodeOptions options;
        DecodeResult result;
        std::string named;     // the path as the announcer wrote it
        bool pending = false;  // announced, its result not put yet
    };
    static std::optional<Stamp> StampOf(const std::string& path);
    // The entry of this file (canonical) and these options, or entries_.size(). Under the lock.
    size_t Find(const std::filesystem::path& file, const DecodeOptions& options) const;
    // A pending entry announced under this path and these options, or entries_.size(): for a
    // file that can no longer be looked at. Under the lock.
    size_t FindPendingNamed(const std::string& path, const DecodeOptions& options) const;
    void Remove(size_t i);  // under the lock; wakes the waiters when it was pending

    mutable std::mutex mutex_;
    std::condition_variable settled_;  // a pending entry was put, withdrawn or cleared
    std::vector<Entry> entries_;
    int waiting_ = 0;
    int64_t taken_ = 0;
};

}  // namespace kn
