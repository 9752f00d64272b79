#include "engine/routine/Routine.h"

#include <cassert>

#include "engine/routine/RoutineScheduler.h"

namespace kn {
namespace {

RoutineEntry& EntryOf(Routine::Handle h) {
    RoutineEntry* e = h.promise().entry;
    assert(e && "a kn::Routine can only wait once it was started by a scheduler (StartRoutine)");
    return *e;
}

void BeginWait(RoutineEntry& e, WaitKind kind) {
    e.wait = kind;
    e.waitFrame = e.scheduler->time().frameCount;
}

}  // namespace

void Routine::Awaiter::await_suspend(Handle parent) {
    RoutineEntry& e = EntryOf(parent);
    BeginWait(e, WaitKind::Routine);
    e.awaited = e.scheduler->StartNested(child, e);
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
    e.resumeAt = e.scheduler->time().time + seconds;
}

void WaitUntil::await_suspend(Routine::Handle h) {
    RoutineEntry& e = EntryOf(h);
    BeginWait(e, WaitKind::Condition);
    e.condition = std::move(condition);
}

void WaitForEndOfFrame::await_suspend(Routine::Handle h) const {
    BeginWait(EntryOf(h), WaitKind::EndOfFrame);
}

}  // namespace kn
