#include "system/audio/AudioColor.h"

#include "engine/scene/GameObject.h"
#include "system/audio/AudioMath.h"

namespace kinora {

void AudioColor::StartMeter() {
    image = gameObject()->GetComponent<kn::UiImage>();
    if (kn::UiImage* own = image.get()) initColor = own->color;
    for (int k = 0; k < COLORS_NUMBER; ++k) {
        color1[static_cast<size_t>(k)] = gradient1.Evaluate(static_cast<float>(k) * 0.125f);
    }
}

void AudioColor::Update() {
    const float t = Normalise(GetRMS());
    // Seven of the eight palette colours take part: the last one is never drawn.
    const int index = AudioMath::RandomRange(0, COLORS_NUMBER - 1);
    randomColor = color1[static_cast<size_t>(index)];
    lerpedColor = AudioMath::Lerp(initColor, randomColor, t);
    if (kn::UiImage* own = image.get()) own->color = lerpedColor;
}

}  // namespace kinora
