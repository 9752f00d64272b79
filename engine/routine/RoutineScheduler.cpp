#include "engine/routine/RoutineScheduler.h"

#include "engine/log/Log.h"

namespace kn {
namespace {
// Frame times are sums of floating-point steps; a wait of 0.5 s at 0.1 s frames must resume at
// the frame stamped 0.5 even when the sum reads 0.49999999999999994.
constexpr double kTimeEpsilon = 1e-9;
}  // namespace

RoutineScheduler::RoutineScheduler(const FrameTime* time) : time_(time) { pass_.reserve(64); }

RoutineScheduler::~RoutineScheduler() { StopAll(); }

uint64_t RoutineScheduler::Adopt(Routine::Handle handle, const void* owner,
                                 std::weak_ptr<void> ownerAlive, uint64_t parent) {
    auto entry = std::make_unique<RoutineEntry>();
    entry->id = nextId_++;
    entry->scheduler = this;
    entry->handle = handle;
    entry->owner = owner;
    entry->ownerAlive = std::move(ownerAlive);
    entry->parent = parent;
    handle.promise().entry = entry.get();
    uint64_t id = entry->id;
    entries_.emplace(id, std::move(entry));
    return id;
}

RoutineHandle RoutineScheduler::Start(Routine routine, const void* owner,
                                      std::weak_ptr<void> ownerAlive) {
    Routine::Handle h = routine.Release();
    if (!h) return {};
    uint64_t id = Adopt(h, owner, std::move(ownerAlive), 0);
    Resume(id);
    return RoutineHandle(this, id);
}

uint64_t RoutineScheduler::StartNested(Routine::Handle child, RoutineEntry& parent) {
    uint64_t parentId = parent.id;
    uint64_t id = Adopt(child, parent.owner, parent.ownerAlive, parentId);
    if (RoutineEntry* p = Find(parentId)) p->child = id;
    Resume(id);
    return id;
}

RoutineEntry* RoutineScheduler::Find(uint64_t id) {
    auto it = entries_.find(id);
    return it == entries_.end() ? nullptr : it->second.get();
}

bool RoutineScheduler::IsRunning(uint64_t id) const {
    auto it = entries_.find(id);
    return it != entries_.end() && !it->second->stopRequested;
}

void RoutineScheduler::Stop(const RoutineHandle& handle) {
    if (handle.scheduler() == this && handle.id() != 0) Finish(handle.id());
}

void RoutineScheduler::StopOwnedBy(const void* owner) {
    std::vector<uint64_t> ids;
    for (auto& [id, e] : entries_)
        if (owner && e->owner == owner) ids.push_back(id);
    for (uint64_t id : ids) Finish(id);
}

void RoutineScheduler::StopAll() {
    std::vector<uint64_t> ids;
    for (auto& [id, e] : entries_) ids.push_back(id);
    for (uint64_t id : ids) Finish(id);
}

bool RoutineScheduler::Ready(const RoutineEntry& e, bool endOfFrame) const {
    if (e.running || e.stopRequested) return false;
    if (e.owner && e.ownerAlive.expired()) return false;
    const int64_t frame = time_->frameCount;
    switch (e.wait) {
        case WaitKind::Frame: return !endOfFrame && frame > e.waitFrame;
        case WaitKind::Seconds:
            return !endOfFrame && frame > e.waitFrame && time_->time + kTimeEpsilon >= e.resumeAt;
        case WaitKind::Condition: return !endOfFrame && frame > e.waitFrame && e.condition();
        case WaitKind::EndOfFrame: return endOfFrame;
        case WaitKind::Routine: return !endOfFrame && !IsRunning(e.awaited);
        case WaitKind::None: return false;
    }
    return false;
}

void RoutineScheduler::ResumeFrameWaits() {
    pass_.clear();
    for (auto& [id, e] : entries_)
        if (e->wait != WaitKind::EndOfFrame) pass_.push_back(id);
    for (size_t i = 0; i < pass_.size(); ++i) {
        RoutineEntry* e = Find(pass_[i]);
        if (e && Ready(*e, false)) Resume(pass_[i]);
    }
}

void RoutineScheduler::ResumeEndOfFrameWaits() {
    pass_.clear();
    for (auto& [id, e] : entries_)
        if (e->wait == WaitKind::EndOfFrame) pass_.push_back(id);
    for (size_t i = 0; i < pass_.size(); ++i) {
        RoutineEntry* e = Find(pass_[i]);
        if (e && Ready(*e, true)) Resume(pass_[i]);
    }
}

void RoutineScheduler::Resume(uint64_t id) {
    RoutineEntry* e = Find(id);
    if (!e || e->running) return;
    e->wait = WaitKind::None;
    e->condition = nullptr;
    e->running = true;
    e->handle.resume();
    e->running = false;
    if (!e->handle.done() && !e->stopRequested) return;

    std::exception_ptr error = e->handle.promise().error;
    bool completed = e->handle.done() && !e->stopRequested;
    uint64_t parent = e->parent;
    Finish(id);
    RoutineEntry* p = parent != 0 ? Find(parent) : nullptr;
    // The caller awaits this one, or is still inside the segment that started it.
    if (p && !(p->wait == WaitKind::Routine && (p->running || p->awaited == id))) p = nullptr;
    if (completed && p) {
        // The caller takes the nested routine's error as its own: it ends there (or handles
        // it), and the one log line comes from wherever it finally stops.
        p->handle.promise().nestedError = error;
        // A nested routine that ends resumes its caller within the same frame; a caller still
        // inside the segment that started it goes on by itself (the awaiter sees it ended).
        if (!p->running) Resume(parent);
        return;
    }
    if (error) {
        try {
            std::rethrow_exception(error);
        } catch (const std::exception& ex) {
            Log::Error(std::string("routine stopped by an error: ") + ex.what());
        } catch (...) {
            Log::Error("routine stopped by an unknown error");
        }
    }
}

void RoutineScheduler::Finish(uint64_t id) {
    auto it = entries_.find(id);
    if (it == entries_.end()) return;
    RoutineEntry& e = *it->second;
    if (e.running) {  // a routine stopping itself (or its owner) ends when it next suspends
        e.stopRequested = true;
        if (e.child) Finish(e.child);
        return;
    }
    std::unique_ptr<RoutineEntry> entry = std::move(it->second);
    entries_.erase(it);
    if (entry->child) Finish(entry->child);
    if (entry->parent) {
        if (RoutineEntry* p = Find(entry->parent); p && p->child == id) p->child = 0;
    }
    entry->handle.destroy();
}

}  // namespace kn
