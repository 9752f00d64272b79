#pragma once
// Length of a media file, as the host's "getDuration" answers it.
#include <string>

namespace kinora::desktop {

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
};

}  // namespace kinora::desktop
