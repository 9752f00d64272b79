#pragma once
// A scene: a named set of top-level objects. Scenes are built by registered builders (see
// Engine::RegisterScene) and replaced as a whole when another scene is loaded.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace kn {

class Engine;
class GameObject;

class Scene {
public:
    Scene(Engine& engine, std::string name);
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    const std::string& name() const { return name_; }
    Engine& engine() const { return *engine_; }

    // A new top-level object (or a child of `parent`), active.
    GameObject* CreateObject(std::string name, GameObject* parent = nullptr);
    // A copy of `original` (a template or any live object) with all its components, placed last
    // under `parent` (top level when null). Every copied component gets Awake, then OnEnable when
    // the copy is active. Null (and an error logged) when the template holds a component that
    // cannot be copied.
    GameObject* Instantiate(const GameObject& original, GameObject* parent = nullptr);

    int rootCount() const { return static_cast<int>(roots_.size()); }
    GameObject* GetRoot(int index) const;
    // First object with this exact name, depth first; only active ones unless asked.
    GameObject* Find(std::string_view name, bool includeInactive = false) const;

private:
    friend class GameObject;
    friend class Engine;

    Engine* engine_;
    std::string name_;
    std::vector<std::unique_ptr<GameObject>> roots_;
};

}  // namespace kn
