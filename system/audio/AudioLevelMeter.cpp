#include "system/audio/AudioLevelMeter.h"

#include <array>
#include <cstdint>
#include <cstring>

#include <cmath>

#include "system/audio/SoundManager.h"

namespace kinora {

void AudioLevelMeter::Start() {
    samples.assign(static_cast<size_t>(qSamples > 0 ? qSamples : 0), 0.0f);
    if (SoundManager* sound = SoundManager::instance.get()) audioSource = sound->audioSourceBackground;
    audioConfigData = FindConfig();
    StartMeter();
}

namespace {
// Levels measured lately: the meters of a scene mostly read the same player with the same
// settings in a frame, and a level is a pure function of the player's output and those, so the
// first meter measures and the others take its result while the output is the same (the same
// bits as measuring again). Main thread, as every meter.
struct Measured {
    uint64_t serial = 0;  // the player's output serial; 0: empty
    int channel = 0;
    size_t count = 0;
    int qSamples = 0;
    uint32_t sensitivityBits = 0;
    float level = 0.0f;
};
std::array<Measured, 8> gMeasured;
size_t gNextMeasured = 0;

uint32_t Bits(float v) {
    uint32_t bits = 0;
    std::memcpy(&bits, &v, sizeof bits);
    return bits;
}
}  // namespace

float AudioLevelMeter::GetRMSPerChannel(int channel) {
    const kn::AudioPlayer* player = audioSource.get();
    if (player == nullptr || qSamples <= 0 || samples.empty()) return 0.0f;
    const float sensitivity =
        audioConfigData != nullptr ? audioConfigData->audioBeatSensitivty : AudioConfigData{}.audioBeatSensitivty;
    const uint64_t serial = player->OutputSerial();
    for (const Measured& m : gMeasured)
        if (m.serial == serial && m.channel == channel && m.count == samples.size() && m.qSamples == qSamples &&
            m.sensitivityBits == Bits(sensitivity))
            return m.level;
    player->GetOutputData(samples.data(), static_cast<int>(samples.size()), channel);
    float sum = 0.0f;
    for (float sample : samples) sum += sample * sample * sensitivity;
    const float level = std::sqrt(sum / static_cast<float>(qSamples));
    gMeasured[gNextMeasured] = {serial, channel, samples.size(), qSamples, Bits(sensitivity), level};
    gNextMeasured = (gNextMeasured + 1) % gMeasured.size();
    return level;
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
