/*
 * Pushes the listener's sound to an SDL device as interleaved stereo floats. Open() has to succeed
 * before Feed() does anything. On each call Feed() tells plan_ the clock position and the queue
 * length, and the returned step says how many frames to take, whether to drop the queue and how
 * much silence goes in front.
 */
#include "desktop/preview/SoundOutput.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cmath>

#include "engine/media/audio/AudioClip.h"
#include "engine/media/audio/AudioPlayer.h"
#include "engine/media/audio/AudioSource.h"

namespace kinora::desktop {
namespace {
constexpr int kChannels = 2;
// 2 channels of 4-byte floats make 8 bytes a frame, so 8192 queued bytes count as 1024 frames.
constexpr int64_t kBytesPerFrame = kChannels * static_cast<int64_t>(sizeof(float));
}  // namespace

// The buffers are sized once, for kHistoryFrames plus the lead-in. Feed() does not check against
// that, so a step from plan_ must stay within it.
SoundOutput::SoundOutput() : plan_(kn::AudioSource::kHistoryFrames) {
    left_.resize(kn::AudioSource::kHistoryFrames);
    right_.resize(kn::AudioSource::kHistoryFrames);
    interleaved_.resize(static_cast<size_t>(kChannels) *
                        static_cast<size_t>(kn::AudioSource::kHistoryFrames + AudioFeedPlan::kLeadInFrames));
}

// Each member records one completed step of Open(), so a partly failed Open() is undone correctly.
// The device is closed before its subsystem quits.
SoundOutput::~SoundOutput() {
    if (device_) SDL_CloseAudioDevice(device_);
    if (subsystem_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

bool SoundOutput::Open(std::string& why) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        why = std::string("no audio driver (") + SDL_GetError() + ")";
        return false;
    }
    subsystem_ = true;
    SDL_AudioSpec want{};
    want.freq = kn::kAudioOutputRate;
    want.format = AUDIO_F32SYS;
    want.channels = kChannels;
    want.samples = 1024;
    want.callback = nullptr;  // queued from the frame loop
    SDL_AudioSpec have{};
    // No changes allowed: SDL converts to what the card takes.
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (device_ == 0) {
        why = std::string("no audio device (") + SDL_GetError() + ")";
        return false;
    }
    // SDL opens a device paused; without this call the queue would never play.
    SDL_PauseAudioDevice(device_, 0);
    return true;
}

std::string SoundOutput::DriverName() const {
    const char* name = subsystem_ ? SDL_GetCurrentAudioDriver() : nullptr;
    return name ? name : "";
}

void SoundOutput::Feed(double clockSeconds) {
    if (!device_) return;
    const auto clockFrame = static_cast<int64_t>(std::llround(clockSeconds * kn::kAudioOutputRate));
    const int64_t queued = static_cast<int64_t>(SDL_GetQueuedAudioSize(device_)) / kBytesPerFrame;
    const AudioFeedStep step = plan_.Next(clockFrame, queued);
    // Returning before the clear leaves sound already queued untouched when there is nothing new
    // to add.
    if (step.take <= 0) return;
    if (step.clear) SDL_ClearQueuedAudio(device_);
    const int take = static_cast<int>(step.take);
    kn::AudioPlayer::ListenerOutput(left_.data(), take, 0);
    kn::AudioPlayer::ListenerOutput(right_.data(), take, 1);
    // Counted in samples, not frames: a lead-in of 100 frames is 200 floats. They are zeroed each
    // time because the buffer still holds the previous call's sound.
    const size_t lead = static_cast<size_t>(step.leadIn) * kChannels;
    std::fill(interleaved_.begin(), interleaved_.begin() + static_cast<std::ptrdiff_t>(lead), 0.0f);
    float* out = interleaved_.data() + lead;
    for (int i = 0; i < take; ++i) {
        out[2 * i] = std::clamp(left_[static_cast<size_t>(i)], -1.0f, 1.0f);
        out[2 * i + 1] = std::clamp(right_[static_cast<size_t>(i)], -1.0f, 1.0f);
    }
    const auto bytes = static_cast<Uint32>((lead + static_cast<size_t>(take) * kChannels) * sizeof(float));
    SDL_QueueAudio(device_, interleaved_.data(), bytes);
}

}  // namespace kinora::desktop
