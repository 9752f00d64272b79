#pragma once
// A component's run-time state: what it made or was handed while running (render targets,
// hooks, decoded pictures, loaded records, counters), as opposed to its settings. Copying a
// component (instantiating a template) copies its settings and starts every RuntimeState
// member empty, so a copy never shares or frees what belongs to the original. Reads and writes
// like the value it holds.
//
//   kn::RuntimeState<RenderTargetId> target;             // a class: it is the value
//   kn::RuntimeState<uint32_t> nativeHandle;             // a number: converts to and from it
#include <type_traits>
#include <utility>

namespace kn {

template <class T, bool = std::is_class_v<T>>
class RuntimeState : public T {
public:
    using T::T;
    using T::operator=;
    RuntimeState() = default;
    RuntimeState(const T& value) : T(value) {}
    RuntimeState(T&& value) : T(std::move(value)) {}
    RuntimeState(const RuntimeState&) : T() {}
    RuntimeState(RuntimeState&&) = default;
    RuntimeState& operator=(const RuntimeState&) = delete;
    RuntimeState& operator=(RuntimeState&&) = default;
    RuntimeState& operator=(const T& value) {
        T::operator=(value);
        return *this;
    }
    RuntimeState& operator=(T&& value) {
        T::operator=(std::move(value));
        return *this;
    }

    T& value() { return *this; }
    const T& value() const { return *this; }
};

template <class T>
class RuntimeState<T, false> {
public:
    RuntimeState() = default;
    RuntimeState(T value) : value_(value) {}
    RuntimeState(const RuntimeState&) {}
    RuntimeState& operator=(const RuntimeState&) = delete;
    RuntimeState& operator=(T value) {
        value_ = value;
        return *this;
    }
    operator T() const { return value_; }
    T& value() { return value_; }
    const T& value() const { return value_; }

private:
    T value_{};
};

}  // namespace kn
