/*
 * Runs the frame loop and owns what it drives: the clock, the current scene, the routines, the
 * hooks and the queues between them. Work asked for during a frame (starts, destroys, messages,
 * scene loads) is put in a queue, and Step empties each queue at a fixed point, so the object tree
 * is not torn down while it is being walked. Queues are swapped or moved into a second container
 * before they are processed, which lets the hooks being run add new entries. inFrame_ and
 * replacingScene_ mark the times when an immediate scene change is refused.
 */
#include "engine/scene/Engine.h"

#include <algorithm>
#include <cassert>
#include <exception>

#include "engine/log/Log.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"

namespace kn {
namespace {
// Top of a stack of engines: each engine keeps the one before it in previous_ and puts it back
// when it is destroyed.
Engine* gCurrent = nullptr;
// Destroy hooks may ask for more destruction; a chain longer than this is a loop.
constexpr int kMaxDestroyRounds = 64;
}  // namespace

// previous_ must be read from gCurrent in the initialiser list, before the body overwrites it.
Engine::Engine(std::unique_ptr<FrameClock> clock)
    : clock_(std::move(clock)), routines_(&time_), previous_(gCurrent) {
    gCurrent = this;
    Time::Bind(&time_);
    frameList_.reserve(256);
}

// The scene goes first because its destroy hooks may still use extensions and routines. The
// previous engine and its time are restored only if this engine is the current one.
Engine::~Engine() {
    if (scene_) ReplaceScene(nullptr);
    extensions_.clear();
    routines_.StopAll();
    if (gCurrent == this) {
        gCurrent = previous_;
        Time::Bind(previous_ ? &previous_->time_ : nullptr);
    }
}

Engine* Engine::Current() { return gCurrent; }

void Engine::RegisterScene(std::string name, SceneBuilder builder) {
    builders_[std::move(name)] = std::move(builder);
}

bool Engine::HasScene(const std::string& name) const { return builders_.count(name) != 0; }

Scene& Engine::CreateScene(std::string name) {
    assert(!inFrame_ && "replace the scene between frames (LoadSceneAsync inside a frame)");
    ReplaceScene(std::make_unique<Scene>(*this, std::move(name)));
    return *scene_;
}

Scene* Engine::LoadScene(const std::string& name) {
    // Replacing the scene under the frame's walks (or under the old scene's own destroy hooks)
    // would free the objects being walked: refused in every build, not only where asserts run.
    if (inFrame_ || replacingScene_) {
        Log::Error("scene '" + name + "' not loaded: LoadScene " +
                   (inFrame_ ? "inside a frame" : "while the old scene is being destroyed") +
                   "; use LoadSceneAsync, which loads it at the start of the next frame");
        return nullptr;
    }
    auto it = builders_.find(name);
    if (it == builders_.end()) {
        Log::Error("scene '" + name + "' is not registered");
        return nullptr;
    }
    SceneBuilder builder = it->second;  // a builder may register scenes itself
    ReplaceScene(std::make_unique<Scene>(*this, name));
    builder(*scene_);
    return scene_.get();
}

// An unregistered name returns a load that is already done and failed, so a caller waiting on
// isDone does not wait forever.
std::shared_ptr<SceneLoad> Engine::LoadSceneAsync(const std::string& name) {
    auto load = std::make_shared<SceneLoad>();
    load->sceneName = name;
    if (!HasScene(name)) {
        Log::Error("scene '" + name + "' is not registered");
        load->failed = true;
        load->isDone = true;
        return load;
    }
    if (pendingLoad_) {  // the later request wins; the earlier one reports done without loading
        pendingLoad_->failed = true;
        pendingLoad_->isDone = true;
    }
    pendingLoad_ = load;
    return load;
}

// The request is taken out of pendingLoad_ before loading. A destroy hook or scene builder that
// calls LoadSceneAsync meanwhile then stores a fresh request for the next frame, without marking
// this one as failed.
void Engine::CompleteSceneLoad() {
    if (!pendingLoad_) return;
    std::shared_ptr<SceneLoad> load = std::move(pendingLoad_);
    pendingLoad_.reset();
    LoadScene(load->sceneName);
    load->isDone = true;
}

// Each DestroyNow removes its root from the list, so the loop ends when the list is empty, even if
// hooks add roots on the way. The flush handles destroys those hooks asked for, and both queues
// are then emptied so that no entry of the old scene reaches the new one. A null next leaves the
// engine without a scene.
void Engine::ReplaceScene(std::unique_ptr<Scene> next) {
    replacingScene_ = true;
    if (scene_) {
        // Destroy the old scene's objects with their hooks, from the last root to the first.
        while (scene_->rootCount() > 0) DestroyNow(*scene_->GetRoot(scene_->rootCount() - 1));
        FlushDestroys();
    }
    pendingStart_.clear();
    destroyQueue_.clear();
    scene_ = std::move(next);
    replacingScene_ = false;
}

// Game time uses the capped and scaled step, unscaled time the raw one. With a tick of 1.0, a
// maximum of 0.25 and a scale of 2, deltaTime is 0.5 and unscaledDeltaTime is 1.0. The first frame
// sets deltaTime but leaves time where it was.
void Engine::AdvanceTime() {
    FrameClock::Tick tick = clock_->NextFrame(settings_.targetFrameRate);
    double capped = std::min(tick.delta, time_.maximumDeltaTime);
    if (time_.frameCount > 0) time_.time += capped * time_.timeScale;
    time_.unscaledTime = tick.start;
    time_.unscaledDeltaTime = tick.delta;
    time_.deltaTime = capped * time_.timeScale;
    time_.frameCount += 1;
}

void Engine::Step() {
    assert(!inFrame_ && "Step is not re-entrant");
    AdvanceTime();
    CompleteSceneLoad();
    FlushDestroys();  // asked for between frames
    // Set only after the pending load, because LoadScene refuses to work while inFrame_ is true.
    inFrame_ = true;
    DeliverMessages();
    RunStarts();

    // The list is built once and serves both Update and LateUpdate, so a component added during
    // the frame gets its first Update in the next one. The flags are tested again before each call
    // because an earlier hook may have disabled or destroyed a later component.
    frameList_.clear();
    if (scene_)
        for (int i = 0; i < scene_->rootCount(); ++i) CollectComponents(*scene_->GetRoot(i));
    // Destruction is deferred and scenes change only between frames, so the list stays valid.
    for (Component* c : frameList_)
        if (c->enabledState_ && !c->destroyed_ && c->started_) c->RunUpdate();
    RunHooks(FramePhase::AfterUpdate);
    routines_.ResumeFrameWaits();
    for (Component* c : frameList_)
        if (c->enabledState_ && !c->destroyed_ && c->started_) c->RunLateUpdate();
    RunStarts();
    FlushDestroys();

    RunHooks(FramePhase::BeforeRender);
    RunHooks(FramePhase::Render);
    routines_.ResumeEndOfFrameWaits();
    FlushDestroys();
    inFrame_ = false;
}

void Engine::RunFrames(int frames) {
    for (int i = 0; i < frames; ++i) Step();
}

// The small tolerance absorbs rounding. Ten steps of 0.1 from zero add up to slightly less than
// 1.0, and without it RunFor(1) would run one frame too many. At least one frame runs, even for
// zero seconds.
void Engine::RunFor(double seconds) {
    double until = time_.time + seconds - 1e-9;
    do {
        Step();
    } while (time_.time < until);
}

bool Engine::RunUntil(const std::function<bool()>& done, int maxFrames) {
    for (int i = 0; i < maxFrames; ++i) {
        Step();
        if (done()) return true;
    }
    return false;
}

// Lists an object's components before those of its children. An inactive object ends the descent,
// since nothing below it can be active in the hierarchy.
void Engine::CollectComponents(GameObject& object) {
    if (!object.activeInHierarchy()) return;
    for (auto& c : object.components_) frameList_.push_back(c.get());
    for (auto& child : object.children_) CollectComponents(*child);
}

void Engine::QueueStart(Component* component) { pendingStart_.emplace_back(component); }

// The swap keeps the walked list apart from the one QueueStart appends to; growing a vector while
// iterating over it would invalidate the loop. RunStart skips components that were disabled again
// in the meantime.
void Engine::RunStarts() {
    // Start hooks may enable further components; they start in the same pass.
    while (!pendingStart_.empty()) {
        startPass_.swap(pendingStart_);
        pendingStart_.clear();
        for (auto& ref : startPass_)
            if (Component* c = ref.get()) c->RunStart();
        startPass_.clear();
    }
}

// The mark is set at once and the work is queued, so a second request for the same object returns
// early and it is queued only once.
void Engine::Destroy(GameObject* object) {
    if (!object || object->IsDestroying()) return;
    object->MarkDestroying();
    destroyQueue_.push_back({Ref<GameObject>(object), nullptr});
}

void Engine::Destroy(Component* component) {
    if (!component || component->IsDestroying()) return;
    component->MarkDestroying();
    destroyQueue_.push_back({nullptr, Ref<Component>(component)});
}

// Works in rounds: destroys requested by the hooks of one batch land in destroyQueue_ and form the
// next batch. After 64 rounds the remaining entries stay queued. A target may already have gone
// with its parent earlier in the batch, so each reference is tested first.
void Engine::FlushDestroys() {
    for (int round = 0; !destroyQueue_.empty(); ++round) {
        if (round == kMaxDestroyRounds) {
            Log::Error("destroy hooks keep destroying objects; the rest waits for the next frame");
            return;
        }
        destroyBatch_.swap(destroyQueue_);
        for (auto& d : destroyBatch_) {
            if (GameObject* o = d.object.get()) DestroyNow(*o);
            else if (Component* c = d.component.get()) DestroyNow(*c);
        }
        destroyBatch_.clear();
    }
}

// Marking the object first makes UpdateActiveInHierarchy compute false for it, and so for its
// whole subtree. Every OnDisable caused by this therefore runs before the first OnDestroy below.
void Engine::DestroyNow(GameObject& object) {
    // Declared before the guard so the object is freed only after the guard has let go of it.
    std::unique_ptr<GameObject> owned;
    object.MarkDestroying();
    {
        // The guard ends before the object is freed below.
        GameObject::WalkGuard guard(object);
        // Disabled hooks first (deactivation), then destroyed hooks, children before parents.
        // Each destroyed child leaves the list, so the walk takes the last one until none is left.
        object.UpdateActiveInHierarchy();
        while (!object.children_.empty()) DestroyNow(*object.children_.back());
        for (size_t i = 0; i < object.components_.size(); ++i) object.components_[i]->RunDestroy();
    }
    // An object with neither parent nor scene is in no sibling list, and Siblings() would assert
    // on it.
    if (object.parent_ || object.scene_) {
        auto& siblings = object.Siblings();
        auto it = std::find_if(siblings.begin(), siblings.end(),
                               [&](auto& p) { return p.get() == &object; });
        if (it != siblings.end()) {
            owned = std::move(*it);
            siblings.erase(it);
            GameObject::StructureChanged();
        }
    }
}

// The position is looked up after RunDestroy because its hooks may add components and move the
// list's storage. The component itself is freed at the end of the block, once it has left the
// list.
void Engine::DestroyNow(Component& component) {
    component.RunDestroy();
    GameObject* owner = component.gameObject_;
    if (!owner) return;
    auto& list = owner->components_;
    auto it = std::find_if(list.begin(), list.end(), [&](auto& p) { return p.get() == &component; });
    if (it != list.end()) {
        std::unique_ptr<Component> owned = std::move(*it);
        list.erase(it);
        GameObject::StructureChanged();
    }
}

void Engine::SendMessage(std::string receiver, std::string method, std::string argument) {
    std::lock_guard lock(messageMutex_);
    messages_.push_back({std::move(receiver), std::move(method), std::move(argument)});
}

// Handlers run after the lock is released: std::mutex is not recursive, so a handler calling
// SendMessage would otherwise block itself. Such a message is delivered in the next frame.
void Engine::DeliverMessages() {
    {
        std::lock_guard lock(messageMutex_);
        messagePass_.assign(std::make_move_iterator(messages_.begin()),
                            std::make_move_iterator(messages_.end()));
        messages_.clear();
    }
    for (auto& m : messagePass_) {
        GameObject* target = scene_ ? scene_->Find(m.receiver) : nullptr;
        if (!target) {
            Log::Error("message " + m.method + " for '" + m.receiver + "': no such object in the scene");
            continue;
        }
        bool handled = false;
        // Each component of the target with a handler of that name gets the message, even a
        // disabled one. The index loop allows for handlers that add components.
        for (size_t i = 0; i < target->components_.size(); ++i) {
            Component* c = target->components_[i].get();
            const Component::MessageHandler* handler = c->FindMessageHandler(m.method);
            if (!handler || c->destroyed_) continue;
            handled = true;
            Component::MessageHandler run = *handler;  // the handler may replace itself
            try {
                run(m.argument);
            } catch (const std::exception& e) {
                Log::Error("message " + m.method + " for '" + m.receiver + "' failed: " + e.what());
            }
        }
        if (!handled)
            Log::Error("message " + m.method + " for '" + m.receiver + "': no handler of that name");
    }
    messagePass_.clear();
}

// Unlike a message, a press skips disabled components and stops at the first match. It returns
// true even if the handler threw, since a handler was found.
bool Engine::PressControl(const std::string& object, const std::string& handler) {
    GameObject* target = scene_ ? scene_->Find(object) : nullptr;
    if (!target) {
        Log::Error("control " + handler + " on '" + object + "': no such active object in the scene");
        return false;
    }
    for (size_t i = 0; i < target->components_.size(); ++i) {
        Component* c = target->components_[i].get();
        const std::function<void()>* h = c->FindControlHandler(handler);
        if (!h || !c->isActiveAndEnabled()) continue;
        std::function<void()> run = *h;
        try {
            run();
        } catch (const std::exception& e) {
            Log::Error("control " + handler + " on '" + object + "' failed: " + e.what());
        }
        return true;
    }
    Log::Error("control " + handler + " on '" + object + "': no handler of that name");
    return false;
}

// Ids rise and the map is sorted by id, so hooks of a phase run in the order they were added. One
// added to the running phase during the pass is still reached. Erasing is put off because it would
// destroy a function that may be executing.
void Engine::RunHooks(FramePhase phase) {
    runningHooks_ = true;
    for (auto& [id, entry] : hooks_)
        if (entry.phase == phase && !entry.removed) entry.hook();
    runningHooks_ = false;
    std::erase_if(hooks_, [](const auto& item) { return item.second.removed; });
}

int Engine::AddHook(FramePhase phase, Hook hook) {
    int id = nextHookId_++;
    hooks_.emplace(id, HookEntry{phase, std::move(hook)});
    return id;
}

void Engine::RemoveHook(int id) {
    // A hook may remove itself (or another) while hooks run: it is marked now, erased after.
    if (!runningHooks_) {
        hooks_.erase(id);
    } else if (auto it = hooks_.find(id); it != hooks_.end()) {
        it->second.removed = true;
    }
}

}  // namespace kn
