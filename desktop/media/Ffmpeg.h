#pragma once
// Small shared pieces for talking to FFmpeg's libraries.
#include <string>

namespace kinora::desktop {

class Ffmpeg {
public:
    // The library's text for an AVERROR code, e.g. "No such file or directory".
    static std::string ErrorText(int code);

    // Sends FFmpeg's own log lines to kn::Log (fatal ones as warnings, the rest as debug) so
    // they follow KINORA_LOG like ours. Idempotent; safe from any thread.
    static void RouteLogs();

    // A sibling path for work in progress: same folder (so the final rename cannot cross file
    // systems), hidden, unique per process and call.
    static std::string TemporaryPathFor(const std::string& outputPath);
};

}  // namespace kinora::desktop
