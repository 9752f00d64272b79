/*
 * Keeps the object tree: parents own their children, and the scene owns the roots. activeSelf_ is
 * an object's own switch, while activeInHierarchy_ is derived from it, the scene and the parent,
 * and is passed down the tree whenever it changes. While hooks run over an object's lists, a
 * WalkGuard marks it, and moving or reordering its children is refused with a log line. Objects
 * without a scene act as templates, whose components are held without running their hooks. Changes
 * to the tree's shape are announced through StructureChanged.
 */
#include "engine/scene/GameObject.h"

#include <algorithm>
#include <cassert>

#include "engine/log/Log.h"
#include "engine/scene/Component.h"
#include "engine/scene/Engine.h"
#include "engine/scene/Scene.h"

namespace kn {

std::unique_ptr<GameObject> GameObject::CreateTemplate(std::string name) {
    return std::make_unique<GameObject>(std::move(name));
}

GameObject::~GameObject() = default;

std::string GameObject::ToString() const { return name_ + " (GameObject)"; }

Engine* GameObject::engine() const { return scene_ ? &scene_->engine() : nullptr; }

void GameObject::SetActive(bool active) {
    if (activeSelf_ == active) return;
    activeSelf_ = active;
    UpdateActiveInHierarchy();
}

// If a parent is switched off, its child keeps activeSelf_ true but becomes inactive in the
// hierarchy, and returns when the parent does. An unchanged result ends the descent, as the
// children's inputs did not change either.
void GameObject::UpdateActiveInHierarchy() {
    bool now = scene_ && !IsDestroying() && activeSelf_ && (!parent_ || parent_->activeInHierarchy_);
    if (now == activeInHierarchy_) return;
    activeInHierarchy_ = now;
    // Hooks may add components or children: walk by index and re-read the size. Moving children
    // away or reordering them would make the walk skip or repeat one: the guard refuses that.
    WalkGuard guard(*this);
    for (size_t i = 0; i < components_.size(); ++i) {
        Component* c = components_[i].get();
        // Routines need an active object but not an enabled component, so they are stopped here
        // even where RefreshEnabledState finds nothing to change.
        if (!now && scene_) scene_->engine().routines().StopOwnedBy(c);
        c->RefreshEnabledState();
    }
    for (size_t i = 0; i < children_.size(); ++i) children_[i]->UpdateActiveInHierarchy();
}

void GameObject::SetSceneRecursive(Scene* scene) {
    scene_ = scene;
    for (auto& child : children_) child->SetSceneRecursive(scene);
}

// A null owner, meaning the scene's root list, is never refused.
bool GameObject::RefuseWhileWalked(const GameObject* owner, const std::string& what) const {
    if (!owner || owner->walking_ == 0) return false;
    Log::Error("cannot " + what + " while the hooks of '" + owner->name_ +
               "' run (it is being activated, deactivated or destroyed): destroy objects with "
               "Engine::Destroy, which waits for the walk to end, or make the change in the next "
               "frame (a routine after NextFrame)");
    return true;
}

// Parent and scene are set before UpdateActiveInHierarchy, which reads both. The raw pointer stays
// valid when children_ grows, because only the owning pointers move.
GameObject* GameObject::CreateChild(std::string name) {
    if (walking_ > 0 && IsDestroying())
        // Made and destroyed with its parent at once; logged because it is surely not meant.
        Log::Error("child '" + name + "' created under '" + name_ +
                   "' while it is being destroyed goes with it: create it elsewhere or in the "
                   "next frame");
    auto child = std::make_unique<GameObject>(std::move(name));
    GameObject* raw = child.get();
    raw->parent_ = this;
    raw->scene_ = scene_;
    children_.push_back(std::move(child));
    StructureChanged();
    raw->UpdateActiveInHierarchy();
    return raw;
}

std::vector<std::unique_ptr<GameObject>>& GameObject::Siblings() {
    if (parent_) return parent_->children_;
    assert(scene_ && "a template's top object has no siblings");
    return scene_->roots_;
}

// An object counts as a child of itself; the assertion in SetParent relies on this to reject
// making an object its own parent.
bool GameObject::IsChildOf(const GameObject* ancestor) const {
    for (const GameObject* o = this; o; o = o->parent_)
        if (o == ancestor) return true;
    return false;
}

// OnParentChanging still sees the old parent and OnParentChanged already sees the new one; the
// active state follows last. A null parent moves the object to the scene's roots, and the current
// parent just moves it to the end of its siblings.
void GameObject::SetParent(GameObject* newParent, bool worldPositionStays) {
    if (newParent == parent_) {
        SetAsLastSibling();
        return;
    }
    assert((!newParent || !newParent->IsChildOf(this)) && "an object cannot become its own descendant");
    assert((!newParent || newParent->scene_ == scene_) && "SetParent works within one scene");
    if (!parent_ && !scene_) return;  // a template's top object stays where it is
    if (RefuseWhileWalked(parent_, "move '" + name_ + "' out of its parent") ||
        RefuseWhileWalked(newParent, "move '" + name_ + "' under another object"))
        return;

    for (size_t i = 0; i < components_.size(); ++i) components_[i]->OnParentChanging();
    // Siblings() depends on parent_, so the old list must be fetched before parent_ changes and
    // the new one after.
    auto& from = Siblings();
    auto it = std::find_if(from.begin(), from.end(), [this](auto& p) { return p.get() == this; });
    assert(it != from.end());
    std::unique_ptr<GameObject> self = std::move(*it);
    from.erase(it);
    parent_ = newParent;
    Siblings().push_back(std::move(self));
    StructureChanged();
    for (size_t i = 0; i < components_.size(); ++i) components_[i]->OnParentChanged(worldPositionStays);
    UpdateActiveInHierarchy();
}

GameObject* GameObject::GetChild(int index) const {
    if (index < 0 || index >= childCount()) return nullptr;
    return children_[static_cast<size_t>(index)].get();
}

// A path is resolved one name at a time: "a/b" looks for "b" under each child named "a", so if the
// first "a" has no "b", the next one is tried. Inactive children are found too.
GameObject* GameObject::FindChild(std::string_view name) const {
    size_t slash = name.find('/');
    std::string_view head = name.substr(0, slash);
    for (const auto& child : children_) {
        if (child->name_ != head) continue;
        if (slash == std::string_view::npos) return child.get();
        if (GameObject* found = child->FindChild(name.substr(slash + 1))) return found;
    }
    return nullptr;
}

int GameObject::GetSiblingIndex() const {
    if (!parent_ && !scene_) return 0;
    auto& list = const_cast<GameObject*>(this)->Siblings();
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].get() == this) return static_cast<int>(i);
    return 0;
}

// Out-of-range indices are clamped, so 9 among four siblings means 3. The rotation shifts only the
// objects in between: in A B C D, moving D to 1 gives A D B C, and moving A to 2 gives B C A D.
void GameObject::SetSiblingIndex(int index) {
    if (!parent_ && !scene_) return;
    if (RefuseWhileWalked(parent_, "reorder '" + name_ + "' among its siblings")) return;
    auto& list = Siblings();
    int current = GetSiblingIndex();
    int target = std::clamp(index, 0, static_cast<int>(list.size()) - 1);
    if (target == current) return;
    auto cur = list.begin() + current;
    auto dst = list.begin() + target;
    if (target < current) std::rotate(dst, cur, cur + 1);
    else std::rotate(cur, cur + 1, dst + 1);
    StructureChanged();
}

void GameObject::SetAsLastSibling() {
    if (!parent_ && !scene_) return;
    SetSiblingIndex(static_cast<int>(Siblings().size()) - 1);
}

// The owner is set before Awake so the hook can use its object. The raw pointer is kept because
// Awake may add components and reallocate the list. Outside a scene no hook runs.
void GameObject::Attach(std::unique_ptr<Component> component) {
    Component* c = component.get();
    c->gameObject_ = this;
    components_.push_back(std::move(component));
    StructureChanged();
    if (scene_) {
        c->RunAwake();
        c->RefreshEnabledState();
    }
}

// Runs no hooks, so a copied tree can be completed before any of its components awakes.
void GameObject::AddComponentCopy(std::unique_ptr<Component> component) {
    assert(!scene_ && "only objects outside a scene take components without their hooks");
    component->gameObject_ = this;
    components_.push_back(std::move(component));
    StructureChanged();
}

// Both sides must be outside a scene, since neither the scene pointer nor the active state is
// updated here.
void GameObject::AdoptChild(std::unique_ptr<GameObject> child) {
    assert(!scene_ && !child->scene_ && "only objects outside a scene adopt children this way");
    child->parent_ = this;
    children_.push_back(std::move(child));
    StructureChanged();
}

}  // namespace kn
