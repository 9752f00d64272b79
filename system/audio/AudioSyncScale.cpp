/*
 * The object's local scale is driven either by the beat routine or by the settling in OnUpdate,
 * never by both, with m_isBeat as the switch. The base update detects the beat and calls OnBeat,
 * which raises the flag and hands the move to StartMove.
 */
#include "system/audio/AudioSyncScale.h"

#include "engine/scene/GameObject.h"
#include "engine/ui/RectTransform.h"

namespace kinora {
namespace {

// Scales count as equal when their squared distance (x and y) is below 1e-10.
bool Same(kn::Vec2 a, AudioVec3 b) {
    const float dx = a.x - b.x, dy = a.y - b.y;
    return dx * dx + dy * dy < 1e-10f;
}

}  // namespace

void AudioSyncScale::OnUpdate() {
    AudioSyncer::OnUpdate();
    if (m_isBeat) return;
    if (auto* rect = gameObject()->GetComponent<kn::RectTransform>()) {
        const float k = RestFactor();
        const kn::Vec2 s = rect->localScale;
        rect->localScale = {s.x + (restScale.x - s.x) * k, s.y + (restScale.y - s.y) * k};
    }
}

void AudioSyncScale::OnBeat() {
    // The base call comes first because the move lowers m_isBeat when it ends; raising the flag
    // after a move that had nothing to do would block settling.
    AudioSyncer::OnBeat();
    StartMove(MoveToScale(beatScale));
}

kn::Routine AudioSyncScale::MoveToScale(AudioVec3 target) {
    auto* rect = gameObject()->GetComponent<kn::RectTransform>();
    // Without a rectangle the move still runs from a scale of 1, so it ends and lowers the flag as
    // usual.
    kn::Vec2 current = rect != nullptr ? rect->localScale : kn::Vec2{1.0f, 1.0f};
    const kn::Vec2 initial = current;
    float timer = 0.0f;
    while (!Same(current, target)) {
        const float t = MoveFraction(timer);
        current = {AudioMath::Lerp(initial.x, target.x, t), AudioMath::Lerp(initial.y, target.y, t)};
        timer += FrameSeconds();
        if (auto* own = gameObject()->GetComponent<kn::RectTransform>()) own->localScale = current;
        co_await kn::NextFrame{};
    }
    // A move replaced by a newer beat doesn't get here, so the flag stays up for its successor.
    m_isBeat = false;
}

}  // namespace kinora
