/*
 * Carries a component through its hooks by means of a few flags. awoken_, started_ and destroyed_
 * only go from false to true, so their hooks run at most once, while enabledState_ records whether
 * OnEnable or OnDisable was due last. The owning object triggers Awake and the enabled state; the
 * engine triggers Start and destruction. Routines go to the engine's scheduler with this component
 * as their owner.
 */
#include "engine/scene/Component.h"

#include <cxxabi.h>

#include <atomic>
#include <cstdlib>
#include <typeinfo>

#include "engine/log/Log.h"
#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"

namespace kn {

namespace {
std::atomic<CloneFixup> gCloneFixup{nullptr};
}  // namespace

void SetCloneFixup(CloneFixup fixup) { gCloneFixup.store(fixup); }
CloneFixup GetCloneFixup() { return gCloneFixup.load(); }

Engine* Component::engine() const { return gameObject_ ? gameObject_->engine() : nullptr; }

// The demangled text comes from malloc, hence free; if demangling fails, the mangled name is used.
// Only what follows the last "::" is kept, so kn::Camera becomes Camera.
std::string Component::TypeName() const {
    const char* mangled = typeid(*this).name();
    int status = 0;
    char* demangled = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    std::string name = status == 0 && demangled ? demangled : mangled;
    std::free(demangled);
    if (auto colon = name.rfind("::"); colon != std::string::npos) name = name.substr(colon + 2);
    return name;
}

std::string Component::ToString() const {
    return (gameObject_ ? gameObject_->name() : std::string()) + " (" + TypeName() + ")";
}

void Component::SetEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    RefreshEnabledState();
}

void Component::RunAwake() {
    if (awoken_) return;
    awoken_ = true;
    Awake();
}

// Acts only when the wanted state differs from the stored one. The new state is stored before the
// hook runs, so a SetEnabled call inside the hook compares against it.
void Component::RefreshEnabledState() {
    bool want = awoken_ && !destroyed_ && enabled_ && gameObject_ && gameObject_->activeInHierarchy();
    if (want == enabledState_) return;
    enabledState_ = want;
    GameObject::StructureChanged();
    if (want) {
        OnEnable();
        // Switched off and on again before the next Start pass, a component is queued twice;
        // RunStart drops the second entry through started_.
        if (!started_) if (Engine* e = engine()) e->QueueStart(this);
    } else {
        OnDisable();
    }
}

void Component::RunStart() {
    if (started_ || !enabledState_) return;
    started_ = true;
    Start();
}

// destroyed_ is set before OnDestroy, so enabling the component from that hook no longer leads to
// OnEnable. A component that never awoke gets no OnDestroy.
void Component::RunDestroy() {
    if (destroyed_) return;
    if (enabledState_) {
        enabledState_ = false;
        GameObject::StructureChanged();
        OnDisable();
    }
    destroyed_ = true;
    if (Engine* e = engine()) e->routines().StopOwnedBy(this);
    if (awoken_) OnDestroy();
}

// engine() is null when there is no object, so that test has to come before gameObject_ is
// dereferenced.
RoutineHandle Component::StartRoutine(Routine routine) {
    Engine* e = engine();
    if (!e || !gameObject_->activeInHierarchy() || destroyed_) {
        Log::Error("routine not started: '" + (gameObject_ ? gameObject_->name() : std::string("?")) +
                   "' is not active");
        return {};
    }
    return e->routines().Start(std::move(routine), this, AliveToken());
}

void Component::StopRoutine(const RoutineHandle& handle) {
    if (Engine* e = engine()) e->routines().Stop(handle);
}

void Component::StopAllRoutines() {
    if (Engine* e = engine()) e->routines().StopOwnedBy(this);
}

// Registering a name again replaces its handler. Adding a new name may reallocate the list and
// invalidate pointers that FindMessageHandler returned.
void Component::RegisterMessage(std::string method, MessageHandler handler) {
    for (auto& [name, h] : messages_) {
        if (name == method) {
            h = std::move(handler);
            return;
        }
    }
    messages_.emplace_back(std::move(method), std::move(handler));
}

void Component::RegisterControlHandler(std::string name, std::function<void()> handler) {
    for (auto& [n, h] : controls_) {
        if (n == name) {
            h = std::move(handler);
            return;
        }
    }
    controls_.emplace_back(std::move(name), std::move(handler));
}

const std::function<void()>* Component::FindControlHandler(const std::string& name) const {
    for (const auto& [n, h] : controls_)
        if (n == name) return &h;
    return nullptr;
}

const Component::MessageHandler* Component::FindMessageHandler(const std::string& method) const {
    for (const auto& [name, h] : messages_)
        if (name == method) return &h;
    return nullptr;
}

}  // namespace kn
