#include "desktop/media/MediaProbe.h"

#include "desktop/media/Ffmpeg.h"
#include "desktop/media/MediaError.h"

#include <charconv>
#include <cmath>

extern "C" {
#include <libavformat/avformat.h>
}

namespace kinora::desktop {

double MediaProbe::DurationSeconds(const std::string& path) {
    Ffmpeg::RouteLogs();
    AVFormatContext* format = nullptr;
    int rc = avformat_open_input(&format, path.c_str(), nullptr, nullptr);
    if (rc < 0) throw MediaError("cannot read media file '" + path + "': " + Ffmpeg::ErrorText(rc));
    rc = avformat_find_stream_info(format, nullptr);
    double seconds = -1.0;
    if (rc >= 0) {
        if (format->duration != AV_NOPTS_VALUE && format->duration > 0) {
            seconds = static_cast<double>(format->duration) / AV_TIME_BASE;
        } else {
            for (unsigned i = 0; i < format->nb_streams; ++i) {
                const AVStream* stream = format->streams[i];
                if (stream->duration == AV_NOPTS_VALUE || stream->duration <= 0) continue;
                seconds = std::max(seconds, static_cast<double>(stream->duration) * av_q2d(stream->time_base));
            }
        }
    }
    avformat_close_input(&format);
    if (rc < 0) throw MediaError("cannot read media file '" + path + "': " + Ffmpeg::ErrorText(rc));
    if (!(seconds > 0.0) || !std::isfinite(seconds)) {
        throw MediaError("media file '" + path + "' has no known length");
    }
    return seconds;
}

std::string MediaProbe::DurationText(const std::string& path) {
    return FormatSeconds(DurationSeconds(path));
}

std::string MediaProbe::FormatSeconds(double seconds) {
    char buffer[64];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, seconds, std::chars_format::fixed);
    if (ec != std::errc()) return "0";
    return std::string(buffer, end);
}

}  // namespace kinora::desktop
