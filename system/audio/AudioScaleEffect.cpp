/*
 * Sets the starting scale once, then recomputes the scale each frame from startScale rather than
 * from the current scale, so the growth never accumulates.
 */
#include "system/audio/AudioScaleEffect.h"

#include "engine/scene/GameObject.h"
#include "engine/ui/RectTransform.h"

namespace kinora {

void AudioScaleEffect::StartMeter() {
    if (auto* rect = gameObject()->GetComponent<kn::RectTransform>()) rect->localScale = {startScale.x, startScale.y};
}

void AudioScaleEffect::Update() {
    if (!audioSource) return;
    const float level = GetRMS();
    Report(level);
    // initFill acts twice, as gain on the level and as the top of the blend below, so 0 holds the
    // object at startScale.
    const float t = Normalise(level * initFill);
    drivenValue = AudioMath::Lerp(0.0f, initFill, t);
    if (auto* rect = gameObject()->GetComponent<kn::RectTransform>()) {
        rect->localScale = {startScale.x + Axis.x * drivenValue, startScale.y + Axis.y * drivenValue};
    }
}

}  // namespace kinora
