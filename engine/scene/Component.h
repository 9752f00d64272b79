#pragma once
// Behaviour attached to a scene object. The engine drives the hooks in a fixed order:
//   Awake      once, when the object is created in (or copied into) a scene, enabled or not
//   OnEnable   each time the component becomes enabled on an object active in the hierarchy
//   Start      once, before the first Update, in the frame the component is first enabled
//   Update     every frame while enabled and active; LateUpdate after the frame's routines
//   OnDisable  each time it stops being enabled and active (also before destruction)
//   OnDestroy  once, when the object or the component is destroyed
// Derive from ComponentBase<YourType> so the engine can copy it when a template is instantiated.
// A copy starts with no registered message handlers: register them in Awake, never in the
// constructor, since lambdas capture `this`.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/routine/Routine.h"
#include "engine/scene/Object.h"

namespace kn {

class GameObject;
class Engine;

// Maps each object and component of a template to its copy, for components that refer to
// parts of their own tree and must point at the copy's parts instead.
class CloneMap {
public:
    void Add(const Object* from, Object* to) { map_[from] = to; }
    template <class T>
    T* Remap(T* original) const {
        auto it = map_.find(original);
        return it == map_.end() ? original : static_cast<T*>(it->second);
    }
    template <class T>
    Ref<T> Remap(const Ref<T>& original) const {
        return Ref<T>(Remap(original.get()));
    }

private:
    std::map<const Object*, Object*> map_;
};

// Runs on every component of a fresh copy once the whole tree was copied, before the
// component's own OnCloned. The component registry (engine/prefab) installs one that points
// the declared references at the copy's own parts. One per process; null runs nothing.
class Component;
using CloneFixup = void (*)(Component& copy, const CloneMap& map);
void SetCloneFixup(CloneFixup fixup);
CloneFixup GetCloneFixup();

class Component : public Object {
public:
    using MessageHandler = std::function<void(const std::string& argument)>;

    Component() = default;
    Component(const Component& other) : Object(other), enabled_(other.enabled_) {}
    Component& operator=(const Component&) = delete;
    ~Component() override = default;

    GameObject* gameObject() const { return gameObject_; }
    Engine* engine() const;
    std::string ToString() const;  // "name (TypeName)"
    virtual std::string TypeName() const;

    bool enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    bool isActiveAndEnabled() const { return enabledState_; }

    // Runs the routine to its first wait now. Fails (logged, empty handle) while the object is
    // not active in the hierarchy. The routine stops when the object is deactivated or destroyed.
    RoutineHandle StartRoutine(Routine routine);
    void StopRoutine(const RoutineHandle& handle);
    void StopAllRoutines();

    // Host messages addressed to this object's name are delivered to handlers by method name.
    const MessageHandler* FindMessageHandler(const std::string& method) const;
    // Control handlers (OnSaveButton, OnParticleClick, ...) by name, so scripted runs and UI
    // tests can press a control without a pointer.
    const std::function<void()>* FindControlHandler(const std::string& name) const;

    virtual std::unique_ptr<Component> Clone() const = 0;

protected:
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    // After a whole template tree was copied, before any Awake of the copy.
    virtual void OnCloned(const CloneMap&) {}
    // Around a change of parent of this component's object.
    virtual void OnParentChanging() {}
    virtual void OnParentChanged(bool /*worldPositionStays*/) {}

    void RegisterMessage(std::string method, MessageHandler handler);
    void RegisterControlHandler(std::string name, std::function<void()> handler);

private:
    friend class GameObject;
    friend class Engine;
    friend class Scene;

    void RunAwake();
    void RefreshEnabledState();
    void RunStart();
    void RunUpdate() { Update(); }
    void RunLateUpdate() { LateUpdate(); }
    void RunDestroy();

    GameObject* gameObject_ = nullptr;
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool enabledState_ = false;  // OnEnable delivered and OnDisable not yet
    bool destroyed_ = false;
    std::vector<std::pair<std::string, MessageHandler>> messages_;
    std::vector<std::pair<std::string, std::function<void()>>> controls_;
};

template <class Derived, class Base = Component>
class ComponentBase : public Base {
public:
    using Base::Base;
    std::unique_ptr<Component> Clone() const override {
        if constexpr (std::is_copy_constructible_v<Derived>) {
            return std::make_unique<Derived>(static_cast<const Derived&>(*this));
        } else {
            return nullptr;  // Instantiate reports a template holding a component it cannot copy
        }
    }
};

}  // namespace kn
