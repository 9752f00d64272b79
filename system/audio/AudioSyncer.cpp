#include "system/audio/AudioSyncer.h"

#include "engine/scene/Engine.h"
#include "system/audio/AudioMath.h"
#include "system/audio/AudioSpectrum.h"

namespace kinora {

void AudioSyncer::OnUpdate() {
    m_previousAudioValue = m_audioValue;
    m_audioValue = AudioSpectrum::spectrumValue;
    if (m_previousAudioValue > bias && m_audioValue <= bias && m_timer > timeStep) {
        OnBeat();
    } else if (m_previousAudioValue <= bias && m_audioValue > bias && m_timer > timeStep) {
        OnBeat();
    }
    m_timer += FrameSeconds();
}

void AudioSyncer::OnBeat() {
    m_timer = 0.0f;
    m_isBeat = true;
}

float AudioSyncer::FrameSeconds() const {
    const kn::Engine* e = engine();
    return e != nullptr ? static_cast<float>(e->time().deltaTime) : 0.0f;
}

float AudioSyncer::RestFactor() const { return AudioMath::Clamp01(restSmoothTime * FrameSeconds()); }

float AudioSyncer::MoveFraction(float timer) const {
    // Without this guard a zero duration would give 0 / 0 on the first frame and a move that
    // never reaches its target.
    if (!(timeToBeat > 0.0f)) return 1.0f;
    return timer / timeToBeat;
}

void AudioSyncer::StartMove(kn::Routine move) {
    move_.Start(*this, std::move(move));
}

}  // namespace kinora
