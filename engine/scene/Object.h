#pragma once
// Base of scene objects and components: a liveness token that weak references watch. Once an
// object is destroyed (at the end of the frame it was asked to be), every Ref to it reads empty.
#include <memory>

namespace kn {

class Object {
public:
    Object() : alive_(std::make_shared<char>(0)) {}
    virtual ~Object() = default;
    // A copy (template instantiation) is a new object with its own token.
    Object(const Object&) : alive_(std::make_shared<char>(0)) {}
    Object& operator=(const Object&) { return *this; }

    // True from the Destroy request until the object is gone.
    bool IsDestroying() const { return destroying_; }
    std::weak_ptr<void> AliveToken() const { return alive_; }

protected:
    void MarkDestroying() { destroying_ = true; }

private:
    friend class Engine;
    std::shared_ptr<char> alive_;
    bool destroying_ = false;
};

// A weak reference to a GameObject or Component. Compares equal to nullptr once its target is
// destroyed; never keeps anything alive.
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* target) : target_(target), alive_(target ? target->AliveToken() : std::weak_ptr<void>{}) {}
    template <class U>
    Ref(const Ref<U>& other) : Ref(static_cast<T*>(other.get())) {}

    T* get() const { return alive_.expired() ? nullptr : target_; }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    bool operator==(std::nullptr_t) const { return get() == nullptr; }
    bool operator==(const Ref& other) const { return get() == other.get(); }
    bool operator==(const T* other) const { return get() == other; }

private:
    T* target_ = nullptr;
    std::weak_ptr<void> alive_;
};

}  // namespace kn
