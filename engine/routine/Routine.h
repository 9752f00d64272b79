#pragma once
// Work that spans frames, as C++20 coroutines. A function returning `kn::Routine` may
//   co_await kn::NextFrame{};               resume in the next frame
//   co_await kn::WaitForSeconds{0.5};       resume on the first frame whose time is at least
//                                           0.5 s after the frame the wait began in
//   co_await kn::WaitUntil{[&] { ... }};    checked once per frame from the next frame on
//   co_await kn::WaitForEndOfFrame{};       resume after this frame's rendering
//   co_await OtherRoutine();                run it (same owner) and go on in the frame it ends
//                                           (at once when it ends without waiting); an error
//                                           that ends it is rethrown here, in the caller
//   co_await handle;                        resume once a started routine has ended
// A Routine does nothing until it is started by a scheduler (Component::StartRoutine); starting
// runs it to its first wait before the call returns. Stopping destroys the coroutine where it
// waits: its work stays half done, as the callers expect.
#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <utility>

namespace kn {

class RoutineScheduler;
struct RoutineEntry;

enum class WaitKind { None, Frame, Seconds, Condition, EndOfFrame, Routine };

class Routine {
public:
    struct promise_type {
        RoutineEntry* entry = nullptr;  // set by the scheduler when started
        std::exception_ptr error;
        std::exception_ptr nestedError;  // the awaited nested routine's, rethrown on resuming

        Routine get_return_object() {
            return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { error = std::current_exception(); }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : handle_(h) {}
    Routine(Routine&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
    Routine& operator=(Routine&& other) noexcept {
        if (this != &other) {
            Reset();
            handle_ = std::exchange(other.handle_, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() { Reset(); }

    explicit operator bool() const { return static_cast<bool>(handle_); }
    Handle Release() { return std::exchange(handle_, {}); }

    // Awaiting a routine inside another runs it as a nested routine of the same owner.
    struct Awaiter {
        Handle child;
        Handle parent{};
        bool await_ready() const noexcept { return !child; }
        bool await_suspend(Handle caller);  // false: the nested routine ended at once
        void await_resume();
    };
    Awaiter operator co_await() && { return Awaiter{Release()}; }

private:
    void Reset() {
        if (handle_) handle_.destroy();
        handle_ = {};
    }
    Handle handle_;
};

// Identifies a started routine. Empty when the start failed. Cheap to copy.
class RoutineHandle {
public:
    RoutineHandle() = default;
    RoutineHandle(RoutineScheduler* scheduler, uint64_t id) : scheduler_(scheduler), id_(id) {}

    explicit operator bool() const { return id_ != 0; }
    bool IsRunning() const;
    uint64_t id() const { return id_; }
    RoutineScheduler* scheduler() const { return scheduler_; }
    bool operator==(const RoutineHandle&) const = default;

    struct Awaiter;
    Awaiter operator co_await() const;

private:
    RoutineScheduler* scheduler_ = nullptr;
    uint64_t id_ = 0;
};

struct RoutineHandle::Awaiter {
    RoutineHandle target;
    bool await_ready() const noexcept { return !target.IsRunning(); }
    void await_suspend(Routine::Handle waiting);
    void await_resume() const noexcept {}
};
inline RoutineHandle::Awaiter RoutineHandle::operator co_await() const { return Awaiter{*this}; }

struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const;
    void await_resume() const noexcept {}
};

// A value that can be kept and awaited again and again ("a wait of 0.5 seconds").
struct WaitForSeconds {
    double seconds = 0.0;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const;
    void await_resume() const noexcept {}
};

// GCC 12 may destroy a co_await temporary twice (or a bitwise copy of it), so the awaiter owns
// nothing it frees itself: the condition lives on the heap from construction until awaiting
// hands it to the scheduler. A WaitUntil that is never awaited leaks its condition.
struct WaitUntil {
    template <class F>
    WaitUntil(F&& condition) : condition_(new std::function<bool()>(std::forward<F>(condition))) {}
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h);
    void await_resume() const noexcept {}

private:
    std::function<bool()>* condition_;
};

struct WaitForEndOfFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const;
    void await_resume() const noexcept {}
};

}  // namespace kn
