// Audio and video files from any bytes, through our probes: the host's length query
// ("getDuration"), the music decoder and the background video's decoder (open, first frames).
// Each gives a result or a failure with a reason; none crashes, hangs or runs out of bounds.
// FFmpeg reads from a path, so each input is written to a file in a private folder first.
#include <unistd.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

extern "C" {
#include <libavutil/log.h>
}

#include "desktop/media/MediaError.h"
#include "desktop/media/MediaProbe.h"
#include "engine/log/Log.h"
#include "engine/media/audio/AudioDecoder.h"
#include "engine/media/video/VideoDecoder.h"
#include "fuzz/FuzzSupport.h"

namespace {

std::string InputPath() {
    static const std::string path = [] {
        const std::filesystem::path base = std::filesystem::exists("/dev/shm") ? "/dev/shm" : std::filesystem::temp_directory_path();
        std::string pattern = (base / "kinora-fuzz-media-XXXXXX").string();
        if (!mkdtemp(pattern.data())) kinora::fuzz::Finding("cannot make a temporary folder");
        return (std::filesystem::path(pattern) / "input").string();
    }();
    return path;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    kn::Log::SetConsoleEnabled(false);
    av_log_set_level(AV_LOG_QUIET);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string path = InputPath();
    if (FILE* file = std::fopen(path.c_str(), "wb")) {
        if (size > 0) std::fwrite(data, 1, size, file);
        std::fclose(file);
    } else {
        kinora::fuzz::Finding("cannot write the input file");
    }

    try {
        const double seconds = kinora::desktop::MediaProbe::DurationSeconds(path);
        kinora::fuzz::Check(std::isfinite(seconds) && seconds > 0.0, "a length that is no positive number");
    } catch (const kinora::desktop::MediaError&) {
    }

    const kn::AudioDecodeResult audio = kn::AudioDecoder::DecodeFile(path);
    kinora::fuzz::Check(audio.Ok() != !audio.error.empty(), "an audio result is neither a clip nor an error");

    kn::VideoDecoder video(path, {.maxWidth = 96, .maxHeight = 160, .aheadFrames = 2});
    if (video.WaitOpened(10.0) && video.state() == kn::VideoDecoder::State::Ready) {
        const kn::VideoInfo& info = video.info();
        kinora::fuzz::Check(info.width > 0 && info.height > 0 && info.width <= 160 && info.height <= 160,
                            "video frames outside their bounding box");
        for (double t = 0.0; t < 0.5; t += 0.1) {
            const kn::VideoFrame* frame = video.Due(t, true);
            if (frame)
                kinora::fuzz::Check(frame->image.width == info.width && frame->image.height == info.height,
                                    "a video frame of another size than the video's");
        }
    }
    return 0;
}
