#pragma once
// Generated signals and media files for the audio tests. Files are written under a fresh
// temporary folder and encoded with the ffmpeg command-line tool.
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "engine/media/audio/AudioClip.h"

namespace kn::test {

inline std::vector<float> Sine(double hz, double amplitude, int64_t frames, int rate = kAudioOutputRate) {
    std::vector<float> out(static_cast<size_t>(frames));
    for (int64_t i = 0; i < frames; ++i) {
        out[static_cast<size_t>(i)] =
            static_cast<float>(amplitude * std::sin(2.0 * std::numbers::pi * hz * static_cast<double>(i) / rate));
    }
    return out;
}

inline std::vector<float> Constant(float value, int64_t frames) {
    return std::vector<float>(static_cast<size_t>(frames), value);
}

// A single full-scale sample every `period` frames, silence between.
inline std::vector<float> Clicks(int64_t period, int64_t frames) {
    std::vector<float> out(static_cast<size_t>(frames), 0.0f);
    for (int64_t i = 0; i < frames; i += period) out[static_cast<size_t>(i)] = 1.0f;
    return out;
}

// Left and right from two mono signals of the same length.
inline std::shared_ptr<const AudioClip> Stereo(const std::vector<float>& left, const std::vector<float>& right) {
    std::vector<float> interleaved(left.size() * 2);
    for (size_t i = 0; i < left.size(); ++i) {
        interleaved[2 * i] = left[i];
        interleaved[2 * i + 1] = right[i];
    }
    return AudioClip::FromInterleaved("stereo", std::move(interleaved));
}

// A folder removed again when the fixture ends.
class TempFolder {
public:
    explicit TempFolder(const std::string& tag);
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    const std::filesystem::path& Path() const { return path_; }

private:
    std::filesystem::path path_;
};

// 16-bit PCM WAV of interleaved samples (channels 1 or 2).
void WriteWav(const std::filesystem::path& file, const std::vector<float>& interleaved, int channels, int rate);

// Runs `ffmpeg -y -i input <codecArgs> output` quietly; returns whether it succeeded.
bool Encode(const std::filesystem::path& input, const std::string& codecArgs, const std::filesystem::path& output);

// Writes `bytes` pseudo-random bytes (fixed seed) to `file`.
void WriteNoise(const std::filesystem::path& file, size_t bytes, uint32_t seed);

// Copies the first `bytes` of `from` to `to`.
void CopyPrefix(const std::filesystem::path& from, const std::filesystem::path& to, size_t bytes);

}  // namespace kn::test
