/*
 * Turns each co_await into a wait recorded in the routine's scheduler entry. The await_suspend
 * methods write the kind of wait and its data there; the scheduler's passes read them in Ready and
 * resume the coroutine.
 */
#include "engine/routine/Routine.h"

#include <cassert>
#include <memory>

#include "engine/routine/RoutineScheduler.h"

namespace kn {
namespace {

RoutineEntry& EntryOf(Routine::Handle h) {
    RoutineEntry* e = h.promise().entry;
    assert(e && "a kn::Routine can only wait once it was started by a scheduler (StartRoutine)");
    return *e;
}

// Frame, time and condition waits need a frame count above waitFrame: one begun in frame 7 ends in
// frame 8 at the earliest.
void BeginWait(RoutineEntry& e, WaitKind kind) {
    e.wait = kind;
    e.waitFrame = e.scheduler->time().frameCount;
}

}  // namespace

bool Routine::Awaiter::await_suspend(Handle caller) {
    parent = caller;
    RoutineEntry& e = EntryOf(caller);
    // Must precede StartNested: a child that ends at once hands over its error only if the
    // caller's wait already reads Routine.
    BeginWait(e, WaitKind::Routine);
    uint64_t id = e.scheduler->StartNested(child, e);
    child = {};  // owned by the scheduler from here on
    if (e.scheduler->Find(id)) {
        e.awaited = id;
        return true;
    }
    // Ended (or failed) within its first segment: the caller goes on in this same segment.
    e.wait = WaitKind::None;
    return false;
}

// The exchange clears the stored error, so a later await does not throw it again. An empty child
// never suspends, which leaves parent null.
void Routine::Awaiter::await_resume() {
    if (parent && parent.promise().nestedError)
        std::rethrow_exception(std::exchange(parent.promise().nestedError, nullptr));
}

bool RoutineHandle::IsRunning() const { return scheduler_ && scheduler_->IsRunning(id_); }

void RoutineHandle::Awaiter::await_suspend(Routine::Handle waiting) {
    RoutineEntry& e = EntryOf(waiting);
    BeginWait(e, WaitKind::Routine);
    e.awaited = target.id();
}

void NextFrame::await_suspend(Routine::Handle h) const { BeginWait(EntryOf(h), WaitKind::Frame); }

void WaitForSeconds::await_suspend(Routine::Handle h) const {
    RoutineEntry& e = EntryOf(h);
    BeginWait(e, WaitKind::Seconds);
    // Begun at time 2.0, a wait of 0.5 gives 2.5.
    e.resumeAt = e.scheduler->time().time + seconds;
}

void WaitUntil::await_suspend(Routine::Handle h) {
    RoutineEntry& e = EntryOf(h);
    BeginWait(e, WaitKind::Condition);
    std::unique_ptr<std::function<bool()>> owned(condition_);
    condition_ = nullptr;
    // Ready calls the condition from the entry; Resume clears it before the routine goes on.
    if (owned) e.condition = std::move(*owned);
}

void WaitForEndOfFrame::await_suspend(Routine::Handle h) const {
    BeginWait(EntryOf(h), WaitKind::EndOfFrame);
}

}  // namespace kn
