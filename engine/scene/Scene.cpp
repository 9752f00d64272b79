/*
 * Builds and searches the tree of objects a scene owns through its list of top-level objects.
 * Instantiation first copies the source tree detached, recording original-to-copy pairs in a map,
 * then places the copy and runs hook passes over it in a fixed order. Placing an object at the top
 * level bumps the structure serial, so cached per-frame walks are redone.
 */
#include "engine/scene/Scene.h"

#include <functional>

#include "engine/log/Log.h"
#include "engine/scene/Component.h"
#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"

namespace kn {
namespace {

// Copies the object tree without placing it anywhere: no hooks run on the copy yet.
std::unique_ptr<GameObject> CloneTree(const GameObject& from, CloneMap& map, std::string& failure) {
    auto copy = std::make_unique<GameObject>(from.name());
    map.Add(&from, copy.get());
    if (!from.activeSelf()) copy->SetActive(false);
    for (const auto& c : from.components()) {
        std::unique_ptr<Component> cc = c->Clone();
        // One component that cannot be cloned abandons the whole copy: each level returns null and
        // its partial tree is freed on the way out.
        if (!cc) {
            failure = c->ToString();
            return nullptr;
        }
        map.Add(c.get(), cc.get());
        copy->AddComponentCopy(std::move(cc));
    }
    for (const auto& child : from.children()) {
        auto cc = CloneTree(*child, map, failure);
        if (!cc) return nullptr;
        copy->AdoptChild(std::move(cc));
    }
    return copy;
}

// Walks by index and re-reads the sizes, because a hook may append a component or child and so
// invalidate an iterator.
void ForEachComponent(GameObject& o, const std::function<void(Component&)>& fn) {
    for (size_t i = 0; i < o.components().size(); ++i) fn(*o.components()[i]);
    for (size_t i = 0; i < o.children().size(); ++i) ForEachComponent(*o.children()[i], fn);
}

}  // namespace

Scene::Scene(Engine& engine, std::string name) : engine_(&engine), name_(std::move(name)) {}

// Its objects go with it, without hooks: walks that kept what they found in it start afresh.
Scene::~Scene() { GameObject::StructureChanged(); }

GameObject* Scene::CreateObject(std::string name, GameObject* parent) {
    if (parent) return parent->CreateChild(std::move(name));
    auto object = std::make_unique<GameObject>(std::move(name));
    GameObject* raw = object.get();
    raw->scene_ = this;
    roots_.push_back(std::move(object));
    GameObject::StructureChanged();
    raw->UpdateActiveInHierarchy();
    return raw;
}

GameObject* Scene::Instantiate(const GameObject& original, GameObject* parent) {
    CloneMap map;
    std::string failure;
    std::unique_ptr<GameObject> copy = CloneTree(original, map, failure);
    // Nothing has been attached yet, so a failed copy leaves the scene as it was.
    if (!copy) {
        Log::Error("cannot copy '" + original.name() + "': its component " + failure +
                   " cannot be copied");
        return nullptr;
    }
    GameObject* raw = copy.get();
    // The scene and parent are set before the passes below, so hooks already see the object in its
    // place.
    raw->SetSceneRecursive(this);
    raw->parent_ = parent;
    if (parent) parent->children_.push_back(std::move(copy));
    else roots_.push_back(std::move(copy));
    GameObject::StructureChanged();

    if (CloneFixup fixup = GetCloneFixup()) ForEachComponent(*raw, [&](Component& c) { fixup(c, map); });
    // Each pass covers the whole tree before the next starts, so by the time one component wakes,
    // its siblings and descendants have had their references fixed up.
    ForEachComponent(*raw, [&](Component& c) { c.OnCloned(map); });
    ForEachComponent(*raw, [](Component& c) { c.RunAwake(); });
    raw->UpdateActiveInHierarchy();
    return raw;
}

GameObject* Scene::GetRoot(int index) const {
    if (index < 0 || index >= rootCount()) return nullptr;
    return roots_[static_cast<size_t>(index)].get();
}

namespace {
GameObject* FindIn(GameObject& o, std::string_view name, bool includeInactive) {
    // An inactive object hides its whole subtree, so its descendants are not visited either.
    if (!includeInactive && !o.activeInHierarchy()) return nullptr;
    if (o.name() == name) return &o;
    for (const auto& child : o.children())
        if (GameObject* found = FindIn(*child, name, includeInactive)) return found;
    return nullptr;
}
}  // namespace

GameObject* Scene::Find(std::string_view name, bool includeInactive) const {
    for (const auto& root : roots_)
        if (GameObject* found = FindIn(*root, name, includeInactive)) return found;
    return nullptr;
}

}  // namespace kn
