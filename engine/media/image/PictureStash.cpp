/*
 * Holds decoded pictures in one process-wide list, keyed by canonical file and decode options, and
 * hands each over at most once. Expect adds a pending entry, Put turns it into a kept result, and
 * Take moves that result out and erases the entry. The list and the counters are guarded by one
 * mutex, while file system lookups run before it is taken. Requests waiting in Take share one
 * condition variable, signalled when a pending entry is fulfilled or removed and on Clear.
 */
#include "engine/media/image/PictureStash.h"

namespace kn {
namespace {
// Compares field by field: an option that changes the decoded picture must be listed here too, or
// Take could hand over a picture decoded with a different value of it.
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

// The error_code overloads turn a missing or unreadable file into nullopt instead of an exception.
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

// Size and change time are left out of the match, so a changed file still finds its old entry,
// which Put and Expect then overwrite and Take discards.
size_t PictureStash::Find(const std::filesystem::path& file, const DecodeOptions& options) const {
    for (size_t i = 0; i < entries_.size(); ++i)
        if (entries_[i].stamp.file == file && SameOptions(entries_[i].options, options)) return i;
    return entries_.size();
}

size_t PictureStash::FindPendingNamed(const std::string& path, const DecodeOptions& options) const {
    for (size_t i = 0; i < entries_.size(); ++i)
        if (entries_[i].pending && entries_[i].named == path && SameOptions(entries_[i].options, options)) return i;
    return entries_.size();
}

void PictureStash::Remove(size_t i) {
    // Read before the erase, after which index i names the next entry or none.
    const bool pending = entries_[i].pending;
    entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(i));
    if (pending) settled_.notify_all();
}

void PictureStash::Expect(const std::string& path, const DecodeOptions& options) {
    std::optional<Stamp> stamp = StampOf(path);
    if (!stamp) return;
    std::lock_guard lock(mutex_);
    const size_t i = Find(stamp->file, options);
    if (i < entries_.size()) {
        // A kept result of an older decode gives way to the one now running.
        entries_[i].stamp = *stamp;
        // Announcing twice leaves one pending entry, so a single Put or Withdraw settles both.
        entries_[i].result = DecodeResult{};
        entries_[i].named = path;
        entries_[i].pending = true;
        return;
    }
    entries_.push_back(Entry{*stamp, options, DecodeResult{}, path, true});
}

void PictureStash::Withdraw(const std::string& path, const DecodeOptions& options) {
    std::optional<Stamp> stamp = StampOf(path);
    std::lock_guard lock(mutex_);
    size_t i = stamp ? Find(stamp->file, options) : entries_.size();
    // If the file was deleted or its path now resolves elsewhere, the canonical lookup misses, and
    // the path as announced still finds the entry to release.
    if (i == entries_.size() || !entries_[i].pending) i = FindPendingNamed(path, options);
    if (i < entries_.size() && entries_[i].pending) Remove(i);
}

void PictureStash::Put(const std::string& path, const DecodeOptions& options, DecodeResult result) {
    std::optional<Stamp> stamp = result.Ok() ? StampOf(path) : std::nullopt;
    if (!stamp) {
        // Withdraw locks the non-recursive mutex itself, so this call has to come before the lock
        // below.
        Withdraw(path, options);
        return;
    }
    std::lock_guard lock(mutex_);
    const size_t i = Find(stamp->file, options);
    if (i < entries_.size()) {  // a newer decode replaces it; an announced one is fulfilled
        Entry& e = entries_[i];
        const bool pending = e.pending;
        e.stamp = *stamp;
        e.result = std::move(result);
        e.named = path;
        e.pending = false;
        if (pending) settled_.notify_all();
        return;
    }
    entries_.push_back(Entry{*stamp, options, std::move(result), path, false});
}

std::optional<DecodeResult> PictureStash::Take(const std::string& path, const DecodeOptions& options) {
    {
        std::lock_guard lock(mutex_);
        if (entries_.empty()) return std::nullopt;  // the usual case: no file system calls
    }
    std::optional<Stamp> stamp = StampOf(path);
    if (!stamp) return std::nullopt;
    std::unique_lock lock(mutex_);
    size_t i = Find(stamp->file, options);
    // The wait releases the lock and other calls may shift the list, so the index is looked up
    // again after every wake. Of two requests waiting for one result, the first takes it and the
    // second finds no entry and returns nullopt.
    while (i < entries_.size() && entries_[i].pending) {
        ++waiting_;
        settled_.wait(lock);
        --waiting_;
        i = Find(stamp->file, options);
    }
    if (i == entries_.size()) return std::nullopt;
    Entry& e = entries_[i];
    if (!(e.stamp == *stamp)) {  // changed since: the kept result is stale
        Remove(i);
        return std::nullopt;
    }
    // Moved out first, because e refers into the vector and Remove erases that element.
    DecodeResult result = std::move(e.result);
    Remove(i);
    ++taken_;
    return result;
}

void PictureStash::Clear() {
    // Declared outside the locked block, so the pictures are freed after the mutex is released.
    std::vector<Entry> dropped;
    {
        std::lock_guard lock(mutex_);
        dropped.swap(entries_);
    }
    settled_.notify_all();
}

size_t PictureStash::Kept() const {
    std::lock_guard lock(mutex_);
    size_t kept = 0;
    for (const Entry& e : entries_) kept += e.pending ? 0 : 1;
    return kept;
}

size_t PictureStash::Pending() const {
    std::lock_guard lock(mutex_);
    size_t pending = 0;
    for (const Entry& e : entries_) pending += e.pending ? 1 : 0;
    return pending;
}

int PictureStash::Waiting() const {
    std::lock_guard lock(mutex_);
    return waiting_;
}

// Stale results that Take discards are not counted, and Clear does not reset the number.
int64_t PictureStash::TakenCount() const {
    std::lock_guard lock(mutex_);
    return taken_;
}

}  // namespace kn
