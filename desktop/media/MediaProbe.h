#pragma once
// Length of a media file, as the host's "getDuration" answers it.
#include <string>

namespace kinora::desktop {

// What a finished video holds, for the summary a verb prints.
struct VideoFacts {
    double seconds = 0.0;
    int width = 0, height = 0;
    double framesPerSecond = 0.0;
    bool hasAudio = false;
};

class MediaProbe {
public:
    // Seconds from the container (or, when the container does not say, the longest stream).
    // Throws MediaError naming the file when it cannot be opened, is not media, or has no
    // known length.
    static double DurationSeconds(const std::string& path);

    // The same length as decimal text: the shortest text that reads back as the same double,
    // never in exponent form ("12.5", "3", "0.04").
    static std::string DurationText(const std::string& path);

    static std::string FormatSeconds(double seconds);

    // Empty when the file has a video stream whose first picture decodes, else the reason.
    static std::string FirstVideoFrameProblem(const std::string& path);

    // Throws MediaError when the file cannot be read or has no video stream.
    static VideoFacts Video(const std::string& path);
};

}  // namespace kinora::desktop
