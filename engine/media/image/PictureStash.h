#pragma once
// Pictures decoded before anyone asked for them, kept for the decode that will: a program that
// reads its picture files early anyway (to check them, say) leaves each result here, and the
// first ImageDecodeQueue job for the same file with the same options takes it instead of
// decoding the file again. A file matches when it is the same file (by its canonical path) with
// the same size and change time as when it was decoded, so a file changed in between is decoded
// afresh. Each result is taken once; what nobody takes stays until Clear.
// Thread: any; every call is under one lock.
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
    void Put(const std::string& path, const DecodeOptions& options, DecodeResult result);
    // The result kept for this file and these options, once; nothing when there is none or the
    // file changed since.
    std::optional<DecodeResult> Take(const std::string& path, const DecodeOptions& options);
    // Drops every result not taken (their memory goes back).
    void Clear();

    size_t Kept() const;       // results kept and not taken yet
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
    };
    static std::optional<Stamp> StampOf(const std::string& path);

    mutable std::mutex mutex_;
    std::vector<Entry> entries_;
    int64_t taken_ = 0;
};

}  // namespace kn
