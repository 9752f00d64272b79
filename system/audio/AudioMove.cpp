#include "system/audio/AudioMove.h"

#include "engine/scene/GameObject.h"
#include "system/audio/AudioMath.h"

namespace kinora {

void AudioMove::Start() {
    rect = gameObject()->GetComponent<kn::RectTransform>();
    if (kn::RectTransform* own = rect.get()) {
        x = own->anchoredPosition.x;
        y = own->anchoredPosition.y;
    }
}

void AudioMove::OnUpdate() {
    AudioSyncer::OnUpdate();
    if (m_isBeat) return;
    // From the captured starting height, not the current one: while resting the object
    // stands at the same blend of start and rest height every frame.
    if (kn::RectTransform* own = rect.get()) own->anchoredPosition = {x, y + (resetY - y) * RestFactor()};
}

void AudioMove::OnBeat() {
    AudioSyncer::OnBeat();
    StartMove(MoveToScale(beatY));
}

kn::Routine AudioMove::MoveToScale(float target) {
    kn::RectTransform* own = rect.get();
    float current = own != nullptr ? own->anchoredPosition.y : 0.0f;
    const float initial = current;
    float timer = 0.0f;
    while (current != target) {
        current = AudioMath::Lerp(initial, target, MoveFraction(timer));
        timer += FrameSeconds();
        if (kn::RectTransform* r = rect.get()) r->anchoredPosition = {x, current};
        co_await kn::NextFrame{};
    }
    m_isBeat = false;
}

}  // namespace kinora
