#pragma once
// Owns every started routine and resumes them at the frame loop's fixed points. Main thread only.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/routine/Routine.h"
#include "engine/time/FrameTime.h"

namespace kn {

struct RoutineEntry {
    uint64_t id = 0;
    RoutineScheduler* scheduler = nullptr;
    Routine::Handle handle;
    const void* owner = nullptr;     // the component that started it, or null
    std::weak_ptr<void> ownerAlive;  // expires when the owner is destroyed
    uint64_t parent = 0;             // the routine awaiting this one as nested, if any
    uint64_t child = 0;              // the nested routine this one awaits, if any
    WaitKind wait = WaitKind::None;
    int64_t waitFrame = 0;           // frame in which the current wait began
    double resumeAt = 0.0;           // WaitForSeconds: scaled time to resume at
    std::function<bool()> condition; // WaitUntil
    uint64_t awaited = 0;            // co_await handle: the routine awaited
    bool running = false;            // inside resume right now
    bool stopRequested = false;
};

class RoutineScheduler {
public:
    explicit RoutineScheduler(const FrameTime* time);
    ~RoutineScheduler();
    RoutineScheduler(const RoutineScheduler&) = delete;
    RoutineScheduler& operator=(const RoutineScheduler&) = delete;

    // Runs the routine to its first wait, then keeps it. `owner` identifies the component whose
    // deactivation or destruction stops it (StopOwnedBy); `ownerAlive` guards against a
    // destroyed owner. Returns an empty handle for an empty routine.
    RoutineHandle Start(Routine routine, const void* owner = nullptr,
                        std::weak_ptr<void> ownerAlive = {});
    void Stop(const RoutineHandle& handle);
    void StopOwnedBy(const void* owner);
    void StopAll();

    bool IsRunning(uint64_t id) const;
    size_t RunningCount() const { return entries_.size(); }

    // Frame-loop points: after the per-frame hooks, and after rendering.
    void ResumeFrameWaits();
    void ResumeEndOfFrameWaits();

    // For the awaitables.
    RoutineEntry* Find(uint64_t id);
    const FrameTime& time() const { return *time_; }
    uint64_t StartNested(Routine::Handle child, RoutineEntry& parent);

private:
    bool Ready(const RoutineEntry& e, bool endOfFrame) const;
    void Resume(uint64_t id);
    void Finish(uint64_t id);  // destroys a finished or stopped routine and its nested ones
    uint64_t Adopt(Routine::Handle handle, const void* owner, std::weak_ptr<void> ownerAlive, uint64_t parent);

    const FrameTime* time_;
    uint64_t nextId_ = 1;
    std::map<uint64_t, std::unique_ptr<RoutineEntry>> entries_;  // in start order
    std::vector<uint64_t> pass_;  // ids visited by the current resume pass (kept to avoid allocating)
};

}  // namespace kn
