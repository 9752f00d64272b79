/*
 * Stores interleaved stereo samples and reads single ones by frame and channel; both factories go
 * through the constructor, which fixes the frame count.
 */
#include "engine/media/audio/AudioClip.h"

#include <cassert>
#include <utility>

namespace kn {

AudioClip::AudioClip(std::string name, std::vector<float> interleaved)
    : name_(std::move(name)), samples_(std::move(interleaved)) {
    // With two channels at most one value can be left over: 5 values become 4, which makes 2
    // frames.
    if (samples_.size() % kAudioOutputChannels != 0) samples_.pop_back();
    frameCount_ = static_cast<int64_t>(samples_.size() / kAudioOutputChannels);
}

std::shared_ptr<const AudioClip> AudioClip::FromMono(std::string name, const std::vector<float>& mono) {
    std::vector<float> interleaved(mono.size() * kAudioOutputChannels);
    for (size_t i = 0; i < mono.size(); ++i) {
        interleaved[2 * i] = mono[i];
        interleaved[2 * i + 1] = mono[i];
    }
    return std::make_shared<const AudioClip>(std::move(name), std::move(interleaved));
}

std::shared_ptr<const AudioClip> AudioClip::FromInterleaved(std::string name, std::vector<float> interleaved) {
    return std::make_shared<const AudioClip>(std::move(name), std::move(interleaved));
}

float AudioClip::Sample(int64_t frame, int channel) const {
    assert(frame >= 0 && frame < frameCount_ && channel >= 0 && channel < kAudioOutputChannels &&
           "AudioClip::Sample: frame or channel out of range");
    // Frame 3, channel 1 is index 3 * 2 + 1 = 7. With NDEBUG the assertion is gone, so the caller
    // must keep the range.
    return samples_[static_cast<size_t>(frame * kAudioOutputChannels + channel)];
}

}  // namespace kn
