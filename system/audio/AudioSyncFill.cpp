/*
 * A beat starts a routine that drives fillAmount to beatValue, and m_isBeat keeps the settling in
 * OnUpdate away from it until the routine finishes.
 */
#include "system/audio/AudioSyncFill.h"

#include "engine/scene/GameObject.h"
#include "system/audio/AudioMath.h"

namespace kinora {

void AudioSyncFill::Start() { filledImage = gameObject()->GetComponent<kn::UiImage>(); }

void AudioSyncFill::OnUpdate() {
    AudioSyncer::OnUpdate();
    if (m_isBeat) return;
    if (kn::UiImage* image = filledImage.get()) {
        // Covers a share of the remaining distance: from 1 towards 0 with a factor of 0.25, the
        // fill goes to 0.75, then 0.5625.
        image->fillAmount += (resetVaule - image->fillAmount) * RestFactor();
    }
}

void AudioSyncFill::OnBeat() {
    AudioSyncer::OnBeat();
    StartMove(MoveToScale(beatValue));
}

kn::Routine AudioSyncFill::MoveToScale(float target) {
    kn::UiImage* image = filledImage.get();
    float current = image != nullptr ? image->fillAmount : 0.0f;
    const float initial = current;
    float timer = 0.0f;
    // If the fill already equals the target, the loop is skipped and the flag is lowered without
    // waiting a frame.
    while (current != target) {
        current = AudioMath::Lerp(initial, target, MoveFraction(timer));
        timer += FrameSeconds();
        if (kn::UiImage* own = filledImage.get()) own->fillAmount = current;
        co_await kn::NextFrame{};
    }
    m_isBeat = false;
}

}  // namespace kinora
