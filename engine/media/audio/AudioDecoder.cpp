#include "engine/media/audio/AudioDecoder.h"
#include "engine/media/LocalMediaInput.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/error.h>
#include <libswresample/swresample.h>
}

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

namespace kn {
namespace {

std::string Seconds(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f s", value);
    return text;
}

std::string AvError(int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return text;
}

// Owns the FFmpeg objects of one decode so every exit path frees them.
struct DecodeState {
    AVFormatContext* format = nullptr;
    AVCodecContext* codec = nullptr;
    SwrContext* resampler = nullptr;
    AVPacket* packet = nullptr;
    AVFrame* frame = nullptr;
    int outChannels = 0;  // 1 for mono sources (duplicated at the end), else 2

    ~DecodeState() {
        av_frame_free(&frame);
        av_packet_free(&packet);
        swr_free(&resampler);
        avcodec_free_context(&codec);
        avformat_close_input(&format);
    }
};

class Decoding {
public:
    Decoding(const std::string& path, const std::atomic<bool>* cancel, double limitSeconds)
        : path_(path), cancel_(cancel), limitSeconds_(limitSeconds) {}

    AudioDecodeResult Run();

private:
    AudioDecodeResult Fail(const std::string& why) const {
        return AudioDecodeResult{nullptr, "audio: cannot decode \"" + path_ + "\": " + why};
    }
    bool Cancelled() const { return cancel_ != nullptr && cancel_->load(std::memory_order_relaxed); }
    int OpenResampler(const AVFrame& first);
    int Convert(const uint8_t** input, int inputFrames);
    int ReceiveFrames();
    double DeclaredSeconds() const;

    const std::string& path_;
    const std::atomic<bool>* cancel_;
    double limitSeconds_;  // > 0: decode only this much from the start
    bool enough_ = false;  // the limit is reached
    DecodeState s_;
    int stream_ = -1;
    std::vector<float> pcm_;  // interleaved in s_.outChannels
    int64_t decodedFrames_ = 0;
    int64_t goodPackets_ = 0;
    int64_t badPackets_ = 0;
    bool tooLong_ = false;
    int firstFormat_ = -1, firstChannels_ = 0, firstRate_ = 0;  // of the frame the resampler was made for
};

// The length the file's header states, or −1 when it states none. Lengths merely estimated
// from the bit rate and file size say nothing about truncation and are ignored.
double Decoding::DeclaredSeconds() const {
    if (s_.format->duration_estimation_method == AVFMT_DURATION_FROM_BITRATE) return -1;
    const AVStream* stream = s_.format->streams[stream_];
    if (stream->duration != AV_NOPTS_VALUE && stream->duration > 0) {
        return static_cast<double>(stream->duration) * av_q2d(stream->time_base);
    }
    if (s_.format->duration != AV_NOPTS_VALUE && s_.format->duration > 0) {
        return static_cast<double>(s_.format->duration) / AV_TIME_BASE;
    }
    return -1;
}

int Decoding::OpenResampler(const AVFrame& first) {
    AVChannelLayout in{};
    if (first.ch_layout.order == AV_CHANNEL_ORDER_UNSPEC || first.ch_layout.nb_channels <= 0) {
        int channels = first.ch_layout.nb_channels > 0 ? first.ch_layout.nb_channels : s_.codec->ch_layout.nb_channels;
        av_channel_layout_default(&in, channels);
    } else {
        int err = av_channel_layout_copy(&in, &first.ch_layout);
        if (err < 0) return err;
    }
    s_.outChannels = in.nb_channels == 1 ? 1 : 2;
    AVChannelLayout out{};
    av_channel_layout_default(&out, s_.outChannels);
    int err = swr_alloc_set_opts2(&s_.resampler, &out, AV_SAMPLE_FMT_FLT, kAudioOutputRate, &in,
                                  static_cast<AVSampleFormat>(first.format), first.sample_rate, 0, nullptr);
    av_channel_layout_uninit(&in);
    av_channel_layout_uninit(&out);
    if (err < 0) return err;
    return swr_init(s_.resampler);
}

// Appends the resampled output of `inputFrames` frames (nullptr input flushes the resampler).
int Decoding::Convert(const uint8_t** input, int inputFrames) {
    int room = swr_get_out_samples(s_.resampler, inputFrames);
    if (room < 0) return room;
    if (room == 0) return 0;
    size_t used = pcm_.size();
    pcm_.resize(used + static_cast<size_t>(room) * static_cast<size_t>(s_.outChannels));
    auto* out = reinterpret_cast<uint8_t*>(pcm_.data() + used);
    int got = swr_convert(s_.resampler, &out, room, input, inputFrames);
    if (got < 0) {
        pcm_.resize(used);
        return got;
    }
    pcm_.resize(used + static_cast<size_t>(got) * static_cast<size_t>(s_.outChannels));
    decodedFrames_ += got;
    if (limitSeconds_ > 0.0) {
        if (static_cast<double>(decodedFrames_) >= limitSeconds_ * kAudioOutputRate) enough_ = true;
    } else if (static_cast<double>(decodedFrames_) > AudioDecoder::kMaxSeconds * kAudioOutputRate) {
        tooLong_ = true;
    }
    return 0;
}

int Decoding::ReceiveFrames() {
    for (;;) {
        int err = avcodec_receive_frame(s_.codec, s_.frame);
        if (err == AVERROR(EAGAIN) || err == AVERROR_EOF) return 0;
        if (err < 0) return err;
        if (s_.resampler == nullptr) {
            err = OpenResampler(*s_.frame);
            if (err < 0) return err;
            firstFormat_ = s_.frame->format;
            firstChannels_ = s_.frame->ch_layout.nb_channels;
            firstRate_ = s_.frame->sample_rate;
        } else if (s_.frame->format != firstFormat_ || s_.frame->ch_layout.nb_channels != firstChannels_ ||
                   s_.frame->sample_rate != firstRate_) {
            // A damaged stream that changes its sample layout midway: the resampler was made for
            // the first one, so such frames are skipped like damaged packets.
            av_frame_unref(s_.frame);
            ++badPackets_;
            continue;
        }
        // swr_convert takes the planes as const pointers; the frame keeps owning them.
        err = Convert(const_cast<const uint8_t**>(s_.frame->extended_data), s_.frame->nb_samples);
        av_frame_unref(s_.frame);
        if (err < 0) return err;
        if (tooLong_ || enough_) return 0;
    }
}

AudioDecodeResult Decoding::Run() {
    int err = OpenLocalMediaInput(&s_.format, path_.c_str());
    if (err == AVERROR_PROTOCOL_NOT_FOUND) return Fail("not a local file");
    if (err == AVERROR(ENOENT) || err == AVERROR(EACCES) || err == AVERROR(EISDIR)) return Fail(AvError(err));
    if (err < 0) return Fail("not a recognisable audio file, or damaged (" + AvError(err) + ")");
    err = avformat_find_stream_info(s_.format, nullptr);
    if (err < 0) return Fail("unreadable stream information (" + AvError(err) + ")");
    const AVCodec* decoder = nullptr;
    stream_ = av_find_best_stream(s_.format, AVMEDIA_TYPE_AUDIO, -1, -1, &decoder, 0);
    if (stream_ < 0 || decoder == nullptr) return Fail("no audio stream found");
    s_.codec = avcodec_alloc_context3(decoder);
    s_.packet = av_packet_alloc();
    s_.frame = av_frame_alloc();
    if (s_.codec == nullptr || s_.packet == nullptr || s_.frame == nullptr) return Fail("out of memory");
    err = avcodec_parameters_to_context(s_.codec, s_.format->streams[stream_]->codecpar);
    if (err < 0) return Fail(AvError(err));
    err = avcodec_open2(s_.codec, decoder, nullptr);
    if (err < 0) return Fail("cannot open the " + std::string(decoder->name) + " decoder (" + AvError(err) + ")");

    for (;;) {
        if (Cancelled()) return Fail("cancelled");
        err = av_read_frame(s_.format, s_.packet);
        if (err < 0) break;  // end of file, or a damaged tail: keep what decoded so far
        if (s_.packet->stream_index == stream_) {
            err = avcodec_send_packet(s_.codec, s_.packet);
            if (err < 0) {
                ++badPackets_;
            } else {
                ++goodPackets_;
            }
            av_packet_unref(s_.packet);
            // A damaged packet inside an otherwise good stream is skipped, as players do.
            err = ReceiveFrames();
            if (err < 0 && err != AVERROR_INVALIDDATA) return Fail(AvError(err));
            if (err == AVERROR_INVALIDDATA) ++badPackets_;
        } else {
            av_packet_unref(s_.packet);
        }
        if (tooLong_ || enough_) break;
    }
    if (tooLong_) return Fail("longer than " + std::to_string(static_cast<int>(AudioDecoder::kMaxSeconds / 60)) + " minutes");
    if (!enough_ && avcodec_send_packet(s_.codec, nullptr) >= 0) {
        err = ReceiveFrames();
        if (err < 0 && err != AVERROR_INVALIDDATA) return Fail(AvError(err));
    }
    if (s_.resampler != nullptr) {
        err = Convert(nullptr, 0);
        if (err < 0) return Fail(AvError(err));
    }
    if (decodedFrames_ == 0) return Fail("no audio could be decoded (damaged or not an audio file)");
    if (badPackets_ > goodPackets_) return Fail("most of the audio data is damaged");
    double declared = DeclaredSeconds();
    if (limitSeconds_ > 0.0 && declared > limitSeconds_) declared = limitSeconds_;
    const double decoded = static_cast<double>(decodedFrames_) / kAudioOutputRate;
    // Only a whole-file decode calls a short file broken; played from its start, a truncated
    // file plays what it holds, as players do.
    if (limitSeconds_ <= 0.0 && declared > 0 && decoded < declared - std::max(0.5, 0.02 * declared)) {
        return Fail("truncated: holds " + Seconds(decoded) + " of the " + Seconds(declared) + " its header declares");
    }

    // Encoders pad the last block (AAC by up to two thousand frames); when the container
    // states the true length, the padding beyond it is cut.
    if (declared > 0 && decoded > declared && decoded - declared <= 0.1) {
        const auto keep = static_cast<size_t>(std::llround(declared * kAudioOutputRate));
        pcm_.resize(std::min(pcm_.size(), keep * static_cast<size_t>(s_.outChannels)));
    }

    std::vector<float> stereo;
    if (s_.outChannels == 1) {
        stereo.resize(pcm_.size() * 2);
        for (size_t i = 0; i < pcm_.size(); ++i) stereo[2 * i] = stereo[2 * i + 1] = pcm_[i];
    } else {
        stereo = std::move(pcm_);
    }
    const char* slash = std::strrchr(path_.c_str(), '/');
    std::string name = slash != nullptr ? slash + 1 : path_;
    return AudioDecodeResult{AudioClip::FromInterleaved(std::move(name), std::move(stereo)), {}};
}

}  // namespace

AudioDecodeResult AudioDecoder::DecodeFile(const std::string& path, const std::atomic<bool>* cancel) {
    if (path.empty()) return AudioDecodeResult{nullptr, "audio: cannot decode: empty path"};
    return Decoding(path, cancel, 0.0).Run();
}

AudioDecodeResult AudioDecoder::DecodeStart(const std::string& path, double seconds, const std::atomic<bool>* cancel) {
    if (path.empty()) return AudioDecodeResult{nullptr, "audio: cannot decode: empty path"};
    if (!(seconds > 0.0)) return AudioDecodeResult{nullptr, "audio: cannot decode \"" + path + "\": no length asked"};
    return Decoding(path, cancel, seconds).Run();
}

}  // namespace kn
