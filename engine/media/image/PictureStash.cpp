#include "engine/media/image/PictureStash.h"

namespace kn {
namespace {
bool SameOptions(const DecodeOptions& a, const DecodeOptions& b) {
    return a.minWidth == b.minWidth && a.minHeight == b.minHeight && a.ignoreOrientation == b.ignoreOrientation &&
           a.fitWidth == b.fitWidth && a.fitHeight == b.fitHeight && a.cropToFill == b.cropToFill &&
           a.jpegColumnsOnly == b.jpegColumnsOnly;
}
}  // namespace

PictureStash& PictureStash::Shared() {
    static PictureStash stash;
    return stash;
}

std::optional<PictureStash::Stamp> PictureStash::StampOf(const std::string& path) {
    std::error_code ec;
    Stamp stamp;
    stamp.file = std::filesystem::canonical(path, ec);
    if (ec) return std::nullopt;
    stamp.size = std::filesystem::file_size(stamp.file, ec);
    if (ec) return std::nullopt;
    stamp.changed = std::filesystem::last_write_time(stamp.file, ec);
    if (ec) return std::nullopt;
    return stamp;
}

void PictureStash::Put(const std::string& path, const DecodeOptions& options, DecodeResult result) {
    if (!result.Ok()) return;
    std::optional<Stamp> stamp = StampOf(path);
    if (!stamp) return;
    std::lock_guard lock(mutex_);
    for (Entry& e : entries_) {
        if (e.stamp.file == stamp->file && SameOptions(e.options, options)) {  // a newer decode replaces it
            e.stamp = *stamp;
            e.result = std::move(result);
            return;
        }
    }
    entries_.push_back(Entry{*stamp, options, std::move(result)});
}

std::optional<DecodeResult> PictureStash::Take(const std::string& path, const DecodeOptions& options) {
    {
        std::lock_guard lock(mutex_);
        if (entries_.empty()) return std::nullopt;  // the usual case: no file system calls
    }
    std::optional<Stamp> stamp = StampOf(path);
    if (!stamp) return std::nullopt;
    std::lock_guard lock(mutex_);
    for (size_t i = 0; i < entries_.size(); ++i) {
        Entry& e = entries_[i];
        if (e.stamp.file != stamp->file || !SameOptions(e.options, options)) continue;
        if (!(e.stamp == *stamp)) {  // changed since: the kept result is stale
            entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(i));
            return std::nullopt;
        }
        DecodeResult result = std::move(e.result);
        entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(i));
        ++taken_;
        return result;
    }
    return std::nullopt;
}

void PictureStash::Clear() {
    std::vector<Entry> dropped;
    {
        std::lock_guard lock(mutex_);
        dropped.swap(entries_);
    }
}

size_t PictureStash::Kept() const {
    std::lock_guard lock(mutex_);
    return entries_.size();
}

int64_t PictureStash::TakenCount() const {
    std::lock_guard lock(mutex_);
    return taken_;
}

}  // namespace kn
