#pragma once
// A routine a controller keeps at most one of: starting a new one stops the one it holds (before
// the new one runs its first segment), and destroying the slot stops it. A copy of the slot
// (a copied template's component) holds nothing: a running routine belongs to one owner.
//
//   kn::RoutineSlot imageRoutine;
//   imageRoutine.Start(*this, ChangingBackGround());   // stops the previous loop first
//   imageRoutine.Stop();
//
// Main thread only, like the scheduler it refers to. The scheduler must outlive the slot's
// running routine (it does: scenes go before their engine's scheduler).
#include <utility>

#include "engine/routine/Routine.h"
#include "engine/routine/RoutineScheduler.h"

namespace kn {

class RoutineSlot {
public:
    RoutineSlot() = default;
    ~RoutineSlot() { Stop(); }
    RoutineSlot(const RoutineSlot&) noexcept {}
    RoutineSlot& operator=(const RoutineSlot&) = delete;
    RoutineSlot(RoutineSlot&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
    RoutineSlot& operator=(RoutineSlot&& other) noexcept {
        if (this != &other) {
            Stop();
            handle_ = std::exchange(other.handle_, {});
        }
        return *this;
    }

    // Takes a routine started elsewhere, stopping the held one. Note that in
    // `slot = owner.StartRoutine(r)` the new routine's first segment runs before the old one
    // stops; Start keeps the order.
    RoutineSlot& operator=(RoutineHandle handle) {
        if (!(handle == handle_)) Stop();
        handle_ = handle;
        return *this;
    }

    // Stops the held routine, then starts `routine` on `owner` (a component: anything with
    // StartRoutine) and holds it. Returns its handle, empty when the start failed (logged).
    template <class Owner>
    RoutineHandle Start(Owner& owner, Routine routine) {
        Stop();
        handle_ = owner.StartRoutine(std::move(routine));
        return handle_;
    }

    void Stop() {
        RoutineHandle h = std::exchange(handle_, {});
        if (h && h.scheduler()) h.scheduler()->Stop(h);
    }

    bool IsRunning() const { return handle_.IsRunning(); }
    // True while it holds a started routine, ended or not (as a kept handle reads).
    explicit operator bool() const { return static_cast<bool>(handle_); }
    const RoutineHandle& handle() const { return handle_; }
    RoutineHandle::Awaiter operator co_await() const { return RoutineHandle::Awaiter{handle_}; }

private:
    RoutineHandle handle_;
};

}  // namespace kn
