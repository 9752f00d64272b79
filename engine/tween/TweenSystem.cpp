#include "engine/tween/TweenSystem.h"

#include <algorithm>
#include <cmath>

namespace kn {
namespace {
// A frame far longer than a pass (a stall, or passes of no duration) ends at most this many
// passes at once, so an endless animation cannot hold the frame.
constexpr int kMaxPassesPerFrame = 64;
// Frame times are sums of floating-point steps: a pass of 0.4 s at 0.1 s frames ends in the
// fourth frame even when the sum reads 0.39999999999999997.
constexpr double kTimeEpsilon = 1e-7;
}  // namespace

TweenSystem::TweenSystem(Engine& engine) : engine_(engine) {
    entries_.reserve(32);
    hook_ = engine_.AddHook(FramePhase::AfterUpdate, [this] { Advance(); });
}

TweenSystem::~TweenSystem() { engine_.RemoveHook(hook_); }

Tween TweenSystem::Add(TweenDesc desc) {
    auto e = std::make_unique<Entry>();
    e->id = nextId_++;
    e->target = desc.target;
    if (desc.target) e->targetAlive = desc.target->AliveToken();
    e->desc = std::move(desc);
    e->desc.components = std::clamp(e->desc.components, 1, 4);
    e->createdFrame = engine_.time().frameCount;
    const uint64_t id = e->id;
    entries_.push_back(std::move(e));
    return Tween(this, id);
}

TweenSystem::Entry* TweenSystem::Find(uint64_t id) {
    for (auto& e : entries_)
        if (e->id == id) return e->dead ? nullptr : e.get();
    return nullptr;
}

size_t TweenSystem::ActiveCount() const {
    return static_cast<size_t>(std::count_if(entries_.begin(), entries_.end(), [](auto& e) { return !e->dead; }));
}

int TweenSystem::KillTarget(const Object& target, bool complete) {
    int killed = 0;
    for (size_t i = 0; i < entries_.size(); ++i) {
        Entry& e = *entries_[i];
        if (!e.dead && e.target == &target && !e.targetAlive.expired()) {
            Finish(e, complete);
            ++killed;
        }
    }
    if (!advancing_) std::erase_if(entries_, [](auto& e) { return e->dead; });
    return killed;
}

void TweenSystem::Kill(uint64_t id, bool complete) {
    if (Entry* e = Find(id)) Finish(*e, complete);
    if (!advancing_) std::erase_if(entries_, [](auto& e) { return e->dead; });
}

namespace {

void SetAt(TweenSystem::Entry& e, float t, bool backwards) {
    const float eased = Evaluate(e.ease, backwards ? 1.0f - t : t);
    std::array<float, 4> v{};
    for (int i = 0; i < e.desc.components; ++i) {
        const auto k = static_cast<size_t>(i);
        v[k] = e.start[k] + (e.desc.end[k] - e.start[k]) * eased;
    }
    e.desc.set(v.data());
}

bool Backwards(const TweenSystem::Entry& e) { return e.loopType == LoopType::Yoyo && e.completedLoops % 2 == 1; }

void TakeStart(TweenSystem::Entry& e) {
    if (e.hasFrom) e.start = e.from;
    else e.desc.get(e.start.data());
    if (e.desc.shortestAngle) {
        float delta = std::remainder(e.desc.end[0] - e.start[0], 360.0f);  // in [-180, 180]
        e.start[0] = e.desc.end[0] - delta;
    }
}

}  // namespace

void TweenSystem::Finish(Entry& e, bool complete) {
    if (e.dead) return;
    e.dead = true;
    if (!complete || e.targetAlive.expired()) return;
    if (!e.started) {
        TakeStart(e);
        e.started = true;
    }
    SetAt(e, 1.0f, e.loopType == LoopType::Yoyo && e.loops > 0 && e.loops % 2 == 0);
    if (e.onComplete) {
        std::function<void()> done = std::move(e.onComplete);
        done();
    }
}

void TweenSystem::Advance() {
    const int64_t frame = engine_.time().frameCount;
    const double dt = engine_.time().deltaTime;
    advancing_ = true;
    // By index: callbacks may add animations (appended; they wait for the next frame).
    for (size_t i = 0; i < entries_.size(); ++i) {
        Entry* e = entries_[i].get();
        if (e->dead) continue;
        if (e->target && e->targetAlive.expired()) {
            e->dead = true;  // the target went: silently
            continue;
        }
        if (!e->started) {
            if (frame <= e->createdFrame) continue;
            TakeStart(*e);
            e->started = true;
        }
        e->elapsed += dt;
        const double duration = e->desc.duration;
        for (int pass = 0; pass < kMaxPassesPerFrame; ++pass) {
            if (duration > 0.0 && e->elapsed + kTimeEpsilon < duration) {
                SetAt(*e, static_cast<float>(e->elapsed / duration), Backwards(*e));
                break;
            }
            // A pass ends.
            SetAt(*e, 1.0f, Backwards(*e));
            e->completedLoops += 1;
            const bool last = e->loops != -1 && e->completedLoops >= e->loops;
            if (last) e->dead = true;
            const uint64_t id = e->id;
            if (e->onStepComplete) {
                std::function<void()> step = e->onStepComplete;  // it may replace itself
                step();
                e = entries_[i].get();  // the vector may have grown; the entry is the same
                if (e->id != id || (e->dead && !last)) break;  // killed by its callback
            }
            if (last) {
                if (e->onComplete) {
                    std::function<void()> done = std::move(e->onComplete);
                    done();
                }
                break;
            }
            e->elapsed = duration > 0.0 ? std::max(0.0, e->elapsed - duration) : 0.0;
            if (e->loopType == LoopType::Incremental)
                for (size_t k = 0; k < 4; ++k) {
                    const float step = e->desc.end[k] - e->start[k];
                    e->start[k] += step;
                    e->desc.end[k] += step;
                }
            // Passes of no duration: one a frame. A pass that ended exactly at this frame shows
            // its end value; the next one starts showing in the next frame.
            if (duration <= 0.0 || e->elapsed <= kTimeEpsilon) break;
        }
    }
    advancing_ = false;
    std::erase_if(entries_, [](auto& e) { return e->dead; });
}

}  // namespace kn
