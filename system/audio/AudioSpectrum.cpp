/*
 * Reserves a 128-bin buffer before the first frame, then refills it each frame and publishes its
 * first bin in a static value.
 */
#include "system/audio/AudioSpectrum.h"

#include "engine/media/audio/AudioPlayer.h"

namespace kinora {

void AudioSpectrum::Start() {
    m_audioSpectrum.assign(128, 0.0f);
    kn::AudioPlayer::PrepareListenerSpectrum(128);
}

void AudioSpectrum::Update() {
    // Bin 0 is read below, so the buffer must not be empty.
    if (m_audioSpectrum.empty()) return;
    kn::AudioPlayer::ListenerSpectrum(m_audioSpectrum.data(), static_cast<int>(m_audioSpectrum.size()), 0);
    spectrumValue = m_audioSpectrum[0] * 100.0f;
}

}  // namespace kinora
