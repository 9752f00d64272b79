#pragma once
// Decoded audio in the engine's one output format: interleaved 32-bit float, two channels
// (left, right), kAudioOutputRate frames per second. A clip is immutable once built, so the
// loader's worker thread, the music player and the system may share it freely.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace kn {

inline constexpr int kAudioOutputRate = 48000;  // frames per second of every clip and player
inline constexpr int kAudioOutputChannels = 2;  // 0 left, 1 right

class AudioClip {
public:
    // `interleaved` holds L,R pairs; an odd trailing value is dropped.
    AudioClip(std::string name, std::vector<float> interleaved);

    // Builds a stereo clip from one channel, duplicated to both sides.
    static std::shared_ptr<const AudioClip> FromMono(std::string name, const std::vector<float>& mono);
    static std::shared_ptr<const AudioClip> FromInterleaved(std::string name, std::vector<float> interleaved);

    const std::string& Name() const { return name_; }
    int64_t FrameCount() const { return frameCount_; }
    double LengthSeconds() const { return static_cast<double>(frameCount_) / kAudioOutputRate; }

    // Sample of one channel at one frame; no bounds check beyond an assertion.
    float Sample(int64_t frame, int channel) const;
    const float* Data() const { return samples_.data(); }  // interleaved, FrameCount() * 2 values

private:
    std::string name_;
    std::vector<float> samples_;
    int64_t frameCount_ = 0;
};

}  // namespace kn
