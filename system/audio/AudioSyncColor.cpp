/*
 * Two writers share the image's colour, and m_isBeat decides which one acts. On a beat, OnBeat
 * raises the flag and starts a routine that blends to the drawn colour over several frames. When
 * the routine ends it lowers the flag, and OnUpdate goes back to easing the colour towards
 * restColor.
 */
#include "system/audio/AudioSyncColor.h"

#include "engine/scene/GameObject.h"
#include "system/audio/AudioMath.h"

namespace kinora {
namespace {

// Colours count as equal when their squared distance is below 1e-10.
bool Same(const kn::Color& a, const kn::Color& b) {
    const float dr = a.r - b.r, dg = a.g - b.g, db = a.b - b.b, da = a.a - b.a;
    return dr * dr + dg * dg + db * db + da * da < 1e-10f;
}

}  // namespace

void AudioSyncColor::Start() { m_img = gameObject()->GetComponent<kn::UiImage>(); }

void AudioSyncColor::OnUpdate() {
    AudioSyncer::OnUpdate();
    // Tested after the base update, which may have just detected a beat; settling in that same
    // frame would work against the new move.
    if (m_isBeat) return;
    if (kn::UiImage* image = m_img.get()) {
        const float k = RestFactor();
        const kn::Color c = image->color;
        image->color = {c.r + (restColor.r - c.r) * k, c.g + (restColor.g - c.g) * k,
                        c.b + (restColor.b - c.b) * k, c.a + (restColor.a - c.a) * k};
    }
}

void AudioSyncColor::OnBeat() {
    AudioSyncer::OnBeat();
    StartMove(MoveToColor(RandomColor()));
}

kn::Color AudioSyncColor::RandomColor() {
    // With no colours there is no index to draw, so m_randomIndx keeps its last value.
    if (beatColors.empty()) return kn::Color::White();
    m_randomIndx = AudioMath::RandomRange(0, static_cast<int>(beatColors.size()));
    return beatColors[static_cast<size_t>(m_randomIndx)];
}

kn::Routine AudioSyncColor::MoveToColor(kn::Color target) {
    kn::UiImage* image = m_img.get();
    kn::Color current = image != nullptr ? image->color : kn::Color{};
    const kn::Color initial = current;
    float timer = 0.0f;
    while (!Same(current, target)) {
        // Blends from the fixed initial colour, not the current one, so progress is linear: with
        // timeToBeat 0.5 and frames of 0.25 s the fractions are 0, 0.5 and 1.
        current = AudioMath::Lerp(initial, target, MoveFraction(timer));
        timer += FrameSeconds();
        // Fetched again on each pass because the image may have gone while the routine was
        // waiting.
        if (kn::UiImage* own = m_img.get()) own->color = current;
        co_await kn::NextFrame{};
    }
    m_isBeat = false;
}

}  // namespace kinora
