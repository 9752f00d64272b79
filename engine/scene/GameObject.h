#pragma once
// A scene object: a name, an active flag, a place in its scene's hierarchy, and components.
// A parent owns its children and its components; everything else refers to objects through
// raw pointers within a frame, or through Ref<> across frames.
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/scene/Object.h"

namespace kn {

class Component;
class Scene;
class Engine;

class GameObject final : public Object {
public:
    // A template: an object tree outside any scene, whose components are not created (no hooks
    // run) until a copy of it is placed in a scene with Scene::Instantiate.
    static std::unique_ptr<GameObject> CreateTemplate(std::string name);

    explicit GameObject(std::string name) : name_(std::move(name)) {}
    ~GameObject() override;
    GameObject(const GameObject&) = delete;
    GameObject& operator=(const GameObject&) = delete;

    const std::string& name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }
    // "fish (GameObject)"
    std::string ToString() const;

    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    // Components see enabled/disabled hooks as the object enters or leaves the active hierarchy;
    // leaving it stops every routine its components started.
    void SetActive(bool active);

    Scene* scene() const { return scene_; }
    Engine* engine() const;
    GameObject* parent() const { return parent_; }
    bool IsTemplate() const { return scene_ == nullptr; }

    // A new child, last among its siblings; in a template it is part of the template.
    GameObject* CreateChild(std::string name);
    // Moves this object to the end of `newParent`'s children (the scene's top level for null).
    // `worldPositionStays` is passed on to the components, which keep their world placement.
    void SetParent(GameObject* newParent, bool worldPositionStays = true);
    bool IsChildOf(const GameObject* ancestor) const;  // true for itself too

    int childCount() const { return static_cast<int>(children_.size()); }
    GameObject* GetChild(int index) const;  // null when out of range
    // A direct child with exactly this name (inactive ones included); "a/b" walks down.
    GameObject* FindChild(std::string_view name) const;

    // 0-based position among its siblings; moving shifts the others; out of range clamps.
    int GetSiblingIndex() const;
    void SetSiblingIndex(int index);
    void SetAsFirstSibling() { SetSiblingIndex(0); }
    void SetAsLastSibling();

    template <class T, class... Args>
    T* AddComponent(Args&&... args) {
        auto owned = std::make_unique<T>(std::forward<Args>(args)...);
        T* raw = owned.get();
        Attach(std::move(owned));
        return raw;
    }
    template <class T>
    T* GetComponent() const {
        for (const auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get())) return t;
        return nullptr;
    }
    // Calls fn(T&) for each component of type T, in order, without building a list (per frame).
    template <class T, class Fn>
    void ForEachComponent(Fn&& fn) const {
        for (size_t i = 0; i < components_.size(); ++i)
            if (auto* t = dynamic_cast<T*>(components_[i].get())) fn(*t);
    }
    template <class T>
    std::vector<T*> GetComponents() const {
        std::vector<T*> out;
        for (const auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
        return out;
    }
    // This object first, then its descendants depth first.
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const {
        if (!includeInactive && !activeInHierarchy_ && !IsTemplate()) return nullptr;
        if (T* t = GetComponent<T>()) return t;
        for (const auto& child : children_)
            if (T* t = child->GetComponentInChildren<T>(includeInactive)) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
        std::vector<T*> out;
        CollectInChildren<T>(out, includeInactive);
        return out;
    }
    template <class T>
    T* GetComponentInParent() const {
        for (const GameObject* o = this; o; o = o->parent_)
            if (T* t = o->GetComponent<T>()) return t;
        return nullptr;
    }
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
    const std::vector<std::unique_ptr<GameObject>>& children() const { return children_; }

    // For copying templates: take a component or a child as is, with no hooks run.
    void AddComponentCopy(std::unique_ptr<Component> component);
    void AdoptChild(std::unique_ptr<GameObject> child);

    // Changes whenever a component is added or removed, becomes enabled or stops being enabled
    // (which follows every change of an object's activity), or children are added, removed or
    // reordered, in any scene. A per-frame walk whose result depends only on those (which
    // components of a kind are enabled, in hierarchy order) may keep it while this stays the
    // same. Any thread may read it.
    static uint64_t StructureSerial() { return structureSerial_.load(std::memory_order_relaxed); }

private:
    friend class Scene;
    friend class Engine;
    friend class Component;

    template <class T>
    void CollectInChildren(std::vector<T*>& out, bool includeInactive) const {
        if (!includeInactive && !activeInHierarchy_ && !IsTemplate()) return;
        for (const auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
        for (const auto& child : children_) child->CollectInChildren<T>(out, includeInactive);
    }

    // Marks an object whose children and components a hook pass is walking (activation,
    // destruction). Moving objects into, out of or within that list is refused meanwhile.
    struct WalkGuard {
        explicit WalkGuard(GameObject& o) : object(o) { ++object.walking_; }
        ~WalkGuard() { --object.walking_; }
        WalkGuard(const WalkGuard&) = delete;
        WalkGuard& operator=(const WalkGuard&) = delete;
        GameObject& object;
    };
    // True (with an error naming the fix) when `list` is the children of an object whose hooks
    // run right now; `what` says what was refused.
    bool RefuseWhileWalked(const GameObject* owner, const std::string& what) const;

    static void StructureChanged() { structureSerial_.fetch_add(1, std::memory_order_relaxed); }
    void Attach(std::unique_ptr<Component> component);
    std::vector<std::unique_ptr<GameObject>>& Siblings();
    void UpdateActiveInHierarchy();
    void SetSceneRecursive(Scene* scene);

    std::string name_;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = false;
    GameObject* parent_ = nullptr;
    Scene* scene_ = nullptr;
    int walking_ = 0;  // hook passes over this object's children and components in progress
    std::vector<std::unique_ptr<GameObject>> children_;
    std::vector<std::unique_ptr<Component>> components_;
    // Templates are built on loader threads too.
    static inline std::atomic<uint64_t> structureSerial_{0};
};

}  // namespace kn
