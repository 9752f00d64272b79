#pragma once
// The frame loop. One frame, in order:
//   1. a scene load asked for in an earlier frame completes (the old scene is destroyed first);
//      destroys asked for between frames take effect
//   2. host messages queued since the last frame are delivered
//   3. Start of every component enabled since the last Start pass
//   4. Update, then the after-update hooks (value animations advance there)
//   5. routines waiting one frame, seconds, a condition or a nested routine resume
//   6. LateUpdate
//   7. Start of components created during this frame
//   8. deferred destroys
//   9. before-render hooks (the last point where nothing of this frame has been drawn), then
//      render hooks (cameras, after-render hooks, overlays)
//  10. routines waiting for the end of the frame resume
//  11. deferred destroys asked for after rendering
// Main thread only, except SendMessage.
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/routine/RoutineScheduler.h"
#include "engine/scene/Object.h"
#include "engine/scene/Scene.h"
#include "engine/time/FrameClock.h"
#include "engine/time/FrameTime.h"

namespace kn {

class Component;
class GameObject;

// Device settings the system asks for; the window and the recorder read them.
struct EngineSettings {
    int targetFrameRate = -1;              // -1: as fast as the clock allows
    bool garbageCollectionEnabled = true;  // the recorder turns it off while it captures
    bool screenNeverSleeps = false;
    bool multiTouchEnabled = true;
};

// Progress of a scene load started with LoadSceneAsync.
struct SceneLoad {
    std::string sceneName;
    bool isDone = false;
    bool failed = false;
};

enum class FramePhase { AfterUpdate, BeforeRender, Render };

// An engine-wide part of a higher layer (value animations), made on first use with
// Engine::Extension and destroyed with the engine, after its scene and before its hooks.
class EngineExtension {
public:
    virtual ~EngineExtension() = default;
};

class Engine {
public:
    using SceneBuilder = std::function<void(Scene&)>;
    using Hook = std::function<void()>;

    explicit Engine(std::unique_ptr<FrameClock> clock = std::make_unique<FixedStepClock>());
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // The engine that currently runs (the most recent one constructed and not yet destroyed).
    static Engine* Current();

    const FrameTime& time() const { return time_; }
    void SetTimeScale(double scale) { time_.timeScale = scale; }
    FrameClock& clock() { return *clock_; }
    EngineSettings& settings() { return settings_; }
    RoutineScheduler& routines() { return routines_; }
    bool InFrame() const { return inFrame_; }

    // Scenes by name.
    void RegisterScene(std::string name, SceneBuilder builder);
    bool HasScene(const std::string& name) const;
    // Replaces the current scene at once. Inside a frame (or from the old scene's destroy hooks)
    // it loads nothing, logs an error and returns null: use LoadSceneAsync there.
    Scene* LoadScene(const std::string& name);
    // Replaces the current scene at the start of the next frame, without blocking this one.
    std::shared_ptr<SceneLoad> LoadSceneAsync(const std::string& name);
    // An empty scene to build into by hand (tests, tools), replacing the current one at once.
    Scene& CreateScene(std::string name);
    Scene* activeScene() const { return scene_.get(); }

    // Frames.
    void Step();
    void RunFrames(int frames);
    void RunFor(double seconds);  // frames until the frame time has advanced by `seconds`
    // Steps until `done` holds (checked after each frame); false if it did not within maxFrames.
    bool RunUntil(const std::function<bool()>& done, int maxFrames);

    // Destruction takes effect later in the current frame (before rendering, or at its end when
    // asked after rendering); between frames, at the start of the next one. Never at once, so
    // a component may destroy its own object from any hook, Awake included.
    void Destroy(GameObject* object);
    void Destroy(Component* component);

    // A host message for the scene object named `receiver`; safe from any thread. Delivered at
    // the start of the next frame; an unknown receiver or method is logged, not fatal.
    void SendMessage(std::string receiver, std::string method, std::string argument);

    // Presses the control handler `handler` of the active object named `object` at once (between
    // frames, as a tap would arrive). False, with a log line, when there is no such handler.
    bool PressControl(const std::string& object, const std::string& handler);

    int AddHook(FramePhase phase, Hook hook);
    void RemoveHook(int id);

    // The engine's one T (an EngineExtension constructed from Engine&), made on first use.
    template <class T>
    T& Extension() {
        for (auto& e : extensions_)
            if (auto* t = dynamic_cast<T*>(e.get())) return *t;
        extensions_.push_back(std::make_unique<T>(*this));
        return static_cast<T&>(*extensions_.back());
    }

    // Component bookkeeping.
    void QueueStart(Component* component);

private:
    struct Message {
        std::string receiver, method, argument;
    };
    struct PendingDestroy {
        Ref<GameObject> object;
        Ref<Component> component;
    };

    void AdvanceTime();
    void CompleteSceneLoad();
    void DeliverMessages();
    void RunStarts();
    void CollectComponents(GameObject& object);
    void FlushDestroys();
    void DestroyNow(GameObject& object);
    void DestroyNow(Component& component);
    void ReplaceScene(std::unique_ptr<Scene> next);
    void RunHooks(FramePhase phase);

    std::unique_ptr<FrameClock> clock_;
    FrameTime time_;
    EngineSettings settings_;
    RoutineScheduler routines_;
    std::map<std::string, SceneBuilder> builders_;
    std::unique_ptr<Scene> scene_;
    std::shared_ptr<SceneLoad> pendingLoad_;

    std::vector<Ref<Component>> pendingStart_;
    std::vector<Ref<Component>> startPass_;
    std::vector<Component*> frameList_;
    std::vector<PendingDestroy> destroyQueue_;
    std::vector<PendingDestroy> destroyBatch_;  // the round being destroyed (kept to avoid allocating)

    std::mutex messageMutex_;
    std::deque<Message> messages_;
    std::vector<Message> messagePass_;

    struct HookEntry {
        FramePhase phase;
        Hook hook;
        bool removed = false;  // removed while hooks run: erased after the pass
    };
    std::map<int, HookEntry> hooks_;
    std::vector<std::unique_ptr<EngineExtension>> extensions_;
    bool runningHooks_ = false;
    int nextHookId_ = 1;
    bool inFrame_ = false;
    bool replacingScene_ = false;  // the old scene's destroy hooks are running
    Engine* previous_ = nullptr;
};

}  // namespace kn
