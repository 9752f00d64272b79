#pragma once
// The running value animations of one engine. They advance once per frame after every Update
// (the engine's after-update hooks), by the frame's scaled time, in the order they were made:
//   - an animation made during a frame (or between frames) first advances in the next frame,
//     and takes its start value from its target then (unless given one with From);
//   - t = elapsed / duration is eased, then start and end are interpolated;
//   - an animation whose target (or linked object) is destroyed ends silently, no callbacks;
//   - finished ones are removed.
// Callbacks may make and kill animations, their own included.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/scene/Engine.h"
#include "engine/scene/Object.h"
#include "engine/tween/Tween.h"

namespace kn {

// What an animation drives: up to four float components, read and written through callbacks
// that must stay valid while `target` lives.
struct TweenDesc {
    const Object* target = nullptr;  // its destruction ends the animation
    int components = 1;
    std::function<void(float* out)> get;
    std::function<void(const float* in)> set;
    std::array<float, 4> end{};
    double duration = 0.0;  // seconds of one pass
    // Rotations the short way round: the start is moved by whole turns to within 180° of the
    // end when it is taken (component 0).
    bool shortestAngle = false;
};

class TweenSystem : public EngineExtension {
public:
    explicit TweenSystem(Engine& engine);
    ~TweenSystem() override;
    static TweenSystem& Of(Engine& engine) { return engine.Extension<TweenSystem>(); }

    Tween Add(TweenDesc desc);
    // Ends every animation of that target (no callbacks; with `complete`, as Tween::Kill).
    int KillTarget(const Object& target, bool complete = false);
    size_t ActiveCount() const;

    // For Tween.
    struct Entry;
    Entry* Find(uint64_t id);
    void Kill(uint64_t id, bool complete);

private:
    void Advance();
    void Finish(Entry& e, bool complete);

    Engine& engine_;
    int hook_ = 0;
    uint64_t nextId_ = 1;
    std::vector<std::unique_ptr<Entry>> entries_;
    bool advancing_ = false;
};

struct TweenSystem::Entry {
    uint64_t id = 0;
    TweenDesc desc;
    const Object* target = nullptr;
    std::weak_ptr<void> targetAlive;
    int64_t createdFrame = 0;
    Ease ease = Ease::OutQuad;
    int loops = 1;
    LoopType loopType = LoopType::Restart;
    std::function<void()> onComplete, onStepComplete;
    std::array<float, 4> start{}, from{};
    bool hasFrom = false;
    bool started = false;
    bool dead = false;
    double elapsed = 0.0;
    int completedLoops = 0;
};

}  // namespace kn
