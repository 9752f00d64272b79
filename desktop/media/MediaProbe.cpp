/*
 * Opens media files with FFmpeg to answer how long they are, whether a first picture decodes and
 * what a finished video holds. Each probe opens and closes its own input, so no state is shared
 * between calls. The length and the facts are refused with a MediaError, while the picture check
 * returns its reason as text. The facts start with the length, so a file without a known one fails
 * there.
 */
#include "desktop/media/MediaProbe.h"
#include "engine/media/LocalMediaInput.h"

#include "desktop/media/Ffmpeg.h"
#include "desktop/media/MediaError.h"

#include <charconv>
#include <cmath>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

namespace kinora::desktop {

double MediaProbe::DurationSeconds(const std::string& path) {
    Ffmpeg::RouteLogs();
    AVFormatContext* format = nullptr;
    int rc = kn::OpenLocalMediaInput(&format, path.c_str());
    if (rc < 0) throw MediaError("cannot read media file '" + path + "': " + Ffmpeg::ErrorText(rc));
    rc = avformat_find_stream_info(format, nullptr);
    double seconds = -1.0;
    if (rc >= 0) {
        if (format->duration != AV_NOPTS_VALUE && format->duration > 0) {
            // The container counts in units of 1/AV_TIME_BASE second, a million to the second, so
            // 12500000 is 12.5 seconds.
            seconds = static_cast<double>(format->duration) / AV_TIME_BASE;
        } else {
            for (unsigned i = 0; i < format->nb_streams; ++i) {
                const AVStream* stream = format->streams[i];
                // Streams without a stated length are passed over; the longest of the rest wins,
                // and -1 remains if there is none.
                if (stream->duration == AV_NOPTS_VALUE || stream->duration <= 0) continue;
                seconds = std::max(seconds, static_cast<double>(stream->duration) * av_q2d(stream->time_base));
            }
        }
    }
    avformat_close_input(&format);
    if (rc < 0) throw MediaError("cannot read media file '" + path + "': " + Ffmpeg::ErrorText(rc));
    // Written as a negated comparison so that NaN is rejected along with the initial -1.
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
    // A value whose digits exceed the 64 characters, such as 1e100 with its 101, takes this path.
    if (ec != std::errc()) return "0";
    return std::string(buffer, end);
}

std::string MediaProbe::FirstVideoFrameProblem(const std::string& path) {
    Ffmpeg::RouteLogs();
    AVFormatContext* format = nullptr;
    int rc = kn::OpenLocalMediaInput(&format, path.c_str());
    if (rc < 0) return "not a media file (" + Ffmpeg::ErrorText(rc) + ")";
    // Frees everything on each early return below; the free functions accept pointers that are
    // still null.
    struct Closer {
        AVFormatContext*& f;
        AVCodecContext* codec = nullptr;
        AVPacket* packet = nullptr;
        AVFrame* frame = nullptr;
        ~Closer() {
            av_frame_free(&frame);
            av_packet_free(&packet);
            avcodec_free_context(&codec);
            avformat_close_input(&f);
        }
    } closer{format};
    if ((rc = avformat_find_stream_info(format, nullptr)) < 0) return "unreadable (" + Ffmpeg::ErrorText(rc) + ")";
    const AVCodec* decoder = nullptr;
    // Asking for the decoder as well makes FFmpeg pass over streams it has none for.
    const int stream = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, &decoder, 0);
    if (stream < 0 || !decoder) return "no video stream that can be decoded";
    closer.codec = avcodec_alloc_context3(decoder);
    closer.packet = av_packet_alloc();
    closer.frame = av_frame_alloc();
    if (!closer.codec || !closer.packet || !closer.frame) return "out of memory";
    if ((rc = avcodec_parameters_to_context(closer.codec, format->streams[stream]->codecpar)) < 0 ||
        (rc = avcodec_open2(closer.codec, decoder, nullptr)) < 0)
        return "cannot open the " + std::string(decoder->name) + " decoder (" + Ffmpeg::ErrorText(rc) + ")";
    // Damaged packets at the start are skipped as players do; a few hundred is plenty.
    for (int packets = 0; packets < 300; ++packets) {
        rc = av_read_frame(format, closer.packet);
        if (rc < 0) {
            // At the end of the file a null packet switches the decoder to draining, so a picture
            // it still holds back comes out below.
            avcodec_send_packet(closer.codec, nullptr);
        } else if (closer.packet->stream_index != stream) {
            av_packet_unref(closer.packet);
            continue;
        } else {
            avcodec_send_packet(closer.codec, closer.packet);
            av_packet_unref(closer.packet);
        }
        // One picture is enough. An error here, whether more input is needed or the packet was
        // damaged, just moves on to the next packet.
        if (avcodec_receive_frame(closer.codec, closer.frame) >= 0) return {};
        if (rc < 0) break;
    }
    return "no picture of it could be decoded";
}

VideoFacts MediaProbe::Video(const std::string& path) {
    VideoFacts facts;
    facts.seconds = DurationSeconds(path);
    AVFormatContext* format = nullptr;
    int rc = kn::OpenLocalMediaInput(&format, path.c_str());
    if (rc < 0) throw MediaError("cannot read media file '" + path + "': " + Ffmpeg::ErrorText(rc));
    rc = avformat_find_stream_info(format, nullptr);
    // A failed stream scan is folded into -1, so the input is closed in one place before the
    // throw.
    const int video = rc < 0 ? -1 : av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (video >= 0) {
        const AVStream* stream = format->streams[video];
        facts.width = stream->codecpar->width;
        facts.height = stream->codecpar->height;
        // A zero denominator means the rate is unknown, and converting it would divide by zero.
        facts.framesPerSecond = stream->avg_frame_rate.den ? av_q2d(stream->avg_frame_rate) : 0.0;
        facts.hasAudio = av_find_best_stream(format, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0) >= 0;
    }
    avformat_close_input(&format);
    if (video < 0) throw MediaError("media file '" + path + "' has no video stream");
    return facts;
}

}  // namespace kinora::desktop
