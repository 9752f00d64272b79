#pragma once
// Decodes a whole audio file (MP3, AAC/M4A, Ogg Vorbis/Opus, FLAC, WAV and whatever else the
// installed FFmpeg reads) into an AudioClip at the engine's output format: 48 kHz, stereo
// float. Mono sources are duplicated to both sides; more than two channels are downmixed.
// Blocking and thread-safe: call it from a worker (AudioClipLoader does), never per frame.
#include <atomic>
#include <memory>
#include <string>

#include "engine/media/audio/AudioClip.h"

namespace kn {

struct AudioDecodeResult {
    std::shared_ptr<const AudioClip> clip;  // set on success
    std::string error;                      // set on failure: names the file and the cause
    bool Ok() const { return clip != nullptr; }
};

class AudioDecoder {
public:
    // Longest clip accepted; longer files fail rather than take gigabytes of memory.
    static constexpr double kMaxSeconds = 20.0 * 60.0;

    // `cancel`, when given, is checked between packets; a cancelled decode fails.
    static AudioDecodeResult DecodeFile(const std::string& path, const std::atomic<bool>* cancel = nullptr);

    // Only the first `seconds` of the file (less when it is shorter), whatever its length: for
    // music of which only the start is played. Limits of kMaxSeconds do not apply.
    static AudioDecodeResult DecodeStart(const std::string& path, double seconds,
                                         const std::atomic<bool>* cancel = nullptr);
};

}  // namespace kn
