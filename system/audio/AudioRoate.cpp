/*
 * Each frame the measured level, scaled by the gain kept in initSpeed, becomes a turn rate, which
 * is multiplied by the frame time and added to the rotation.
 */
#include "system/audio/AudioRoate.h"

#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/RectTransform.h"
#include "system/audio/AudioMath.h"

namespace kinora {

// Update overwrites speed, so the authored gain must be kept before the first frame.
void AudioRoate::StartMeter() { initSpeed = speed; }

void AudioRoate::Update() {
    const float level = GetRMS();
    Report(level);
    const float a = Normalise(level) * initSpeed;
    speed = AudioMath::Lerp(0.1f, 5.0f, a);
    if (auto* rect = gameObject()->GetComponent<kn::RectTransform>()) {
        rect->localRotation += -360.0f * speed * static_cast<float>(engine()->time().deltaTime);
    }
}

}  // namespace kinora
