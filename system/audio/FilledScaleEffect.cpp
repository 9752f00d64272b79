/*
 * Takes the gain from the image's authored fill, then overwrites that fill each frame with a value
 * blended from the level of the selected channels.
 */
#include "system/audio/FilledScaleEffect.h"

#include "engine/scene/GameObject.h"
#include "system/audio/AudioMath.h"

namespace kinora {

float FilledScaleEffect::GetRMS() {
    switch (ChannelType) {
        case kinora::ChannelType::left:
            return GetRMSPerChannel(0);
        case kinora::ChannelType::right:
            return GetRMSPerChannel(1);
        case kinora::ChannelType::both:
            return GetRMSPerChannel(1) + GetRMSPerChannel(0);
    }
    // Reached only if the field holds a value outside the three enumerators.
    return 0.0f;
}

void FilledScaleEffect::StartMeter() {
    image = gameObject()->GetComponent<kn::UiImage>();
    // Must be read before the first Update, which replaces the authored fill amount.
    if (kn::UiImage* own = image.get()) initFill = own->fillAmount;
}

void FilledScaleEffect::Update() {
    kn::UiImage* own = image.get();
    // With either the player or the image absent, the fill keeps its last value.
    if (!audioSource || own == nullptr) return;
    const float level = GetRMS();
    Report(level);
    own->fillAmount = AudioMath::Lerp(0.1f, 1.0f, Normalise(level * initFill));
}

}  // namespace kinora
