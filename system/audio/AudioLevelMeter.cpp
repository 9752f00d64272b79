#include "system/audio/AudioLevelMeter.h"

#include <cmath>

#include "system/audio/SoundManager.h"

namespace kinora {

void AudioLevelMeter::Start() {
    samples.assign(static_cast<size_t>(qSamples > 0 ? qSamples : 0), 0.0f);
    if (SoundManager* sound = SoundManager::instance.get()) audioSource = sound->audioSourceBackground;
    audioConfigData = FindConfig();
    StartMeter();
}

float AudioLevelMeter::GetRMSPerChannel(int channel) {
    const kn::AudioPlayer* player = audioSource.get();
    if (player == nullptr || qSamples <= 0 || samples.empty()) return 0.0f;
    player->GetOutputData(samples.data(), static_cast<int>(samples.size()), channel);
    const float sensitivity =
        audioConfigData != nullptr ? audioConfigData->audioBeatSensitivty : AudioConfigData{}.audioBeatSensitivty;
    float sum = 0.0f;
    for (float sample : samples) sum += sample * sample * sensitivity;
    return std::sqrt(sum / static_cast<float>(qSamples));
}

float AudioLevelMeter::Normalise(float x) const {
    if (MaxRMS == MinRMS) return 0.0f;
    const float t = (x - MinRMS) / (MaxRMS - MinRMS);
    if (!(t > 0.0f)) return 0.0f;
    return t < 1.0f ? t : 1.0f;
}

bool AudioLevelMeter::Report(float level) {
    if (!audioSource) return false;
    if (DebugRMS) CurrentRMS = level;
    return true;
}

}  // namespace kinora
