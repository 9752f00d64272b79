/*
 * Keeps one process-wide table of host classes and the current activity behind a single mutex.
 * Each operation locks it for its own duration only, so a class found here is called after the
 * lock is released.
 */
#include "engine/bridge/Bridge.h"

#include <map>
#include <mutex>

namespace kn {
namespace {

struct Registry {
    std::mutex mutex;
    std::map<std::string, std::shared_ptr<BridgeClass>, std::less<>> classes;
    ActivityObject activity;
};

// Built on first use, so registration works even from another file's static initialiser.
Registry& State() {
    static Registry registry;
    return registry;
}

}  // namespace

void Bridge::Register(const std::string& name, std::shared_ptr<BridgeClass> cls) {
    Registry& r = State();
    std::lock_guard lock(r.mutex);
    r.classes[name] = std::move(cls);
}

void Bridge::Unregister(const std::string& name) {
    Registry& r = State();
    std::lock_guard lock(r.mutex);
    r.classes.erase(name);
}

void Bridge::Unregister(const std::string& name, const BridgeClass& cls) {
    Registry& r = State();
    std::lock_guard lock(r.mutex);
    auto it = r.classes.find(name);
    // Compares addresses, so an equal but distinct object stays registered.
    if (it != r.classes.end() && it->second.get() == &cls) r.classes.erase(it);
}

std::shared_ptr<BridgeClass> Bridge::Find(const std::string& name) {
    Registry& r = State();
    std::lock_guard lock(r.mutex);
    auto it = r.classes.find(name);
    // The returned copy shares ownership: the class outlives a later Unregister while the caller
    // holds it.
    return it == r.classes.end() ? nullptr : it->second;
}

ActivityObject Bridge::CurrentActivity() {
    Registry& r = State();
    std::lock_guard lock(r.mutex);
    return r.activity;
}

void Bridge::SetCurrentActivity(ActivityObject activity) {
    Registry& r = State();
    std::lock_guard lock(r.mutex);
    r.activity = activity;
}

}  // namespace kn
