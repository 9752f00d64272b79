#include "engine/media/video/VideoDecoder.h"
#include "engine/media/LocalMediaInput.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/display.h>
#include <libavutil/error.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>

namespace kn {
namespace {

std::string AvError(int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return text;
}

// Clockwise degrees that make the stored picture upright, from the stream's display matrix.
int RotationOf(const AVStream& stream) {
    const uint8_t* matrix = av_stream_get_side_data(&stream, AV_PKT_DATA_DISPLAYMATRIX, nullptr);
    if (matrix == nullptr) return 0;
    // The matrix states a counter-clockwise rotation; quarter turns are all phones write.
    const double ccw = av_display_rotation_get(reinterpret_cast<const int32_t*>(matrix));
    if (std::isnan(ccw)) return 0;
    int clockwise = static_cast<int>(std::lround(-ccw / 90.0)) * 90;
    clockwise %= 360;
    if (clockwise < 0) clockwise += 360;
    return clockwise;
}

// Rotates a packed RGBA picture by a quarter turn (or half) into `out` (preallocated).
// `stride`: bytes from one row of `src` to the next.
void Rotate(const uint8_t* src, int stride, int w, int h, int clockwise, Image& out) {
    auto* dst = reinterpret_cast<uint32_t*>(out.pixels.data());
    const int ow = out.width;
    for (int y = 0; y < h; ++y) {
        const auto* in = reinterpret_cast<const uint32_t*>(src + static_cast<size_t>(y) * static_cast<size_t>(stride));
        for (int x = 0; x < w; ++x) {
            int dx = x, dy = y;
            if (clockwise == 90) { dx = h - 1 - y; dy = x; }
            else if (clockwise == 180) { dx = w - 1 - x; dy = h - 1 - y; }
            else if (clockwise == 270) { dx = y; dy = w - 1 - x; }
            dst[static_cast<size_t>(dy) * static_cast<size_t>(ow) + static_cast<size_t>(dx)] = in[x];
        }
    }
}

// Pixels swscale's vector code converts at a time (the widest group), and the row alignment it
// is safe with.
constexpr int kConvertGroup = 16;
constexpr int kRowAlign = 64;

int Even(double v) { return std::max(2, static_cast<int>(v) & ~1); }

}  // namespace

// The FFmpeg objects of the worker, freed on every exit path.
struct DecodeContext {
    AVFormatContext* format = nullptr;
    AVCodecContext* codec = nullptr;
    SwsContext* scaler = nullptr;
    AVPacket* packet = nullptr;
    AVFrame* frame = nullptr;
    int stream = -1;
    AVRational timeBase{1, 1};
    int64_t startPts = 0;
    int scaledWidth = 0;   // before rotation
    int scaledHeight = 0;
    // swscale's vector code converts pixels in groups and writes past the end of a row whose
    // width is not a multiple of the group: such frames (and frames to turn) are converted into
    // this scratch picture with padded rows and slack at its end, then copied or turned.
    bool direct = true;            // converted straight into the pool's frame
    std::vector<uint8_t> scratch;  // scaled, not yet rotated
    int scratchStride = 0;         // bytes a row of `scratch`
    double frameSeconds = 1.0 / 30.0;

    ~DecodeContext() {
        sws_freeContext(scaler);
        av_frame_free(&frame);
        av_packet_free(&packet);
        avcodec_free_context(&codec);
        avformat_close_input(&format);
    }
};

VideoDecoder::VideoDecoder(std::string path, Options options)
    : path_(std::move(path)), options_(options) {
    worker_ = std::thread([this] { Run(); });
}

VideoDecoder::~VideoDecoder() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    decoded_.notify_all();
    if (worker_.joinable()) worker_.join();
}

void VideoDecoder::Fail(std::string why) {
    {
        std::lock_guard lock(mutex_);
        error_ = "video: cannot play \"" + path_ + "\": " + why;
    }
    state_.store(State::Failed, std::memory_order_release);
    decoded_.notify_all();
}

bool VideoDecoder::Open(DecodeContext& c) {
    int rc = OpenLocalMediaInput(&c.format, path_.c_str());
    if (rc == AVERROR_PROTOCOL_NOT_FOUND) { Fail("not a local file"); return false; }
    if (rc < 0) { Fail(AvError(rc)); return false; }
    rc = avformat_find_stream_info(c.format, nullptr);
    if (rc < 0) { Fail(AvError(rc)); return false; }
    const AVCodec* decoder = nullptr;
    c.stream = av_find_best_stream(c.format, AVMEDIA_TYPE_VIDEO, -1, -1, &decoder, 0);
    if (c.stream < 0 || decoder == nullptr) { Fail("no video stream"); return false; }
    AVStream* stream = c.format->streams[c.stream];
    c.codec = avcodec_alloc_context3(decoder);
    if (c.codec == nullptr) { Fail("out of memory"); return false; }
    avcodec_parameters_to_context(c.codec, stream->codecpar);
    // Two decoding threads keep 60 fps phone videos ahead without taking the machine.
    c.codec->thread_count = 2;
    // A damaged frame header may claim any size, and the decoder takes buffers for each frame
    // it claims (gigabytes from a few kilobytes); 8K is the most a phone records.
    c.codec->max_pixels = int64_t{7680} * 4320;
    rc = avcodec_open2(c.codec, decoder, nullptr);
    if (rc < 0) { Fail(AvError(rc)); return false; }
    const int w = c.codec->width, h = c.codec->height;
    if (w <= 0 || h <= 0 || static_cast<int64_t>(w) * h > int64_t{8192} * 8192) {
        Fail("unsupported frame size " + std::to_string(w) + "x" + std::to_string(h));
        return false;
    }
    c.timeBase = stream->time_base;
    c.startPts = stream->start_time == AV_NOPTS_VALUE ? 0 : stream->start_time;
    const AVRational rate = stream->avg_frame_rate.num > 0 ? stream->avg_frame_rate : stream->r_frame_rate;

    info_.sourceWidth = w;
    info_.sourceHeight = h;
    info_.rotation = RotationOf(*stream);
    info_.codec = decoder->name;
    info_.frameRate = rate.num > 0 && rate.den > 0 ? av_q2d(rate) : 0.0;
    if (info_.frameRate > 0) c.frameSeconds = 1.0 / info_.frameRate;
    if (stream->duration != AV_NOPTS_VALUE && stream->duration > 0) {
        info_.duration = static_cast<double>(stream->duration) * av_q2d(stream->time_base);
    } else if (c.format->duration > 0) {
        info_.duration = static_cast<double>(c.format->duration) / AV_TIME_BASE;
    }

    // Upright size, fitted into the box (the box turned for landscape videos), never enlarged.
    const bool turned = info_.rotation == 90 || info_.rotation == 270;
    const double uw = turned ? h : w, uh = turned ? w : h;
    double boxW = options_.maxWidth, boxH = options_.maxHeight;
    if ((uw > uh) != (boxW > boxH)) std::swap(boxW, boxH);
    const double scale = std::min({1.0, boxW / uw, boxH / uh});
    info_.width = Even(uw * scale);
    info_.height = Even(uh * scale);
    c.scaledWidth = turned ? info_.height : info_.width;
    c.scaledHeight = turned ? info_.width : info_.height;
    c.direct = info_.rotation == 0 && c.scaledWidth % kConvertGroup == 0;
    if (!c.direct) {
        c.scratchStride = (c.scaledWidth * 4 + kRowAlign - 1) / kRowAlign * kRowAlign;
        c.scratch.resize(static_cast<size_t>(c.scratchStride) * static_cast<size_t>(c.scaledHeight) + kRowAlign * 4);
    }

    c.packet = av_packet_alloc();
    c.frame = av_frame_alloc();
    if (c.packet == nullptr || c.frame == nullptr) { Fail("out of memory"); return false; }

    std::lock_guard lock(mutex_);
    const int count = std::max(2, options_.aheadFrames) + 1;  // plus the one on screen
    pool_.resize(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        pool_[static_cast<size_t>(i)].image = Image::Blank(info_.width, info_.height);
        free_.push_back(i);
    }
    ready_.reserve(static_cast<size_t>(count));
    return true;
}

void VideoDecoder::Run() {
    DecodeContext c;
    if (!Open(c)) return;

    double passOffset = 0;   // playback time of the current pass's first frame
    double lastTime = -1;    // of the last frame handed to the pool in this pass
    int64_t index = 0;
    int64_t serial = 0;
    bool draining = false;   // the demuxer is at the end; the decoder gives its last frames

    auto restartPass = [&](bool fromRewind) {
        av_seek_frame(c.format, c.stream, c.startPts, AVSEEK_FLAG_BACKWARD);
        avcodec_flush_buffers(c.codec);
        draining = false;
        index = 0;
        if (fromRewind) { passOffset = 0; lastTime = -1; }
    };

    for (;;) {
        {
            std::lock_guard lock(mutex_);
            if (stopping_) return;
            if (rewind_) {
                rewind_ = false;
                serial = serial_;
                endOfPass_ = false;
                restartPass(true);
            }
        }
        int rc = avcodec_receive_frame(c.codec, c.frame);
        if (rc == AVERROR(EAGAIN)) {
            if (draining) continue;
            rc = av_read_frame(c.format, c.packet);
            if (rc < 0) {
                draining = true;
                avcodec_send_packet(c.codec, nullptr);
                continue;
            }
            if (c.packet->stream_index == c.stream) {
                // A damaged packet is skipped, as players do; the next key frame recovers.
                avcodec_send_packet(c.codec, c.packet);
            }
            av_packet_unref(c.packet);
            continue;
        }
        if (rc == AVERROR_EOF) {
            // End of a pass: loop, or wait for a rewind or the end.
            const double passEnd = lastTime < 0 ? passOffset : lastTime + c.frameSeconds;
            if (lastTime < 0 && index == 0 && passOffset == 0) {
                Fail("no picture could be decoded");
                return;
            }
            // A pass that gave no frame (a damaged file whose start cannot be decoded again)
            // ends the video: looping would only read it again and again, and a recording
            // waiting for the next frame would stall at every frame.
            const bool passGaveFrames = index > 0;
            if (passGaveFrames && looping_.load(std::memory_order_relaxed)) {
                passOffset = passEnd;
                restartPass(false);
                continue;
            }
            std::unique_lock lock(mutex_);
            endOfPass_ = true;
            endTime_ = passEnd;
            decoded_.notify_all();
            wake_.wait(lock, [&] {
                return stopping_ || rewind_ || (passGaveFrames && looping_.load(std::memory_order_relaxed));
            });
            if (!stopping_ && !rewind_) {
                // Looping was switched on after the end: go on with a new pass.
                endOfPass_ = false;
                passOffset = passEnd;
                lock.unlock();
                restartPass(false);
            }
            continue;
        }
        if (rc < 0) {  // a broken frame: skip it
            continue;
        }

        const int64_t pts = c.frame->best_effort_timestamp == AV_NOPTS_VALUE ? 0 : c.frame->best_effort_timestamp;
        double t = passOffset + static_cast<double>(pts - c.startPts) * av_q2d(c.timeBase);
        if (t <= lastTime) t = lastTime + c.frameSeconds * 0.5;  // keep times rising on odd streams
        if (t < passOffset) t = passOffset;

        int slot = -1;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [&] { return stopping_ || rewind_ || !free_.empty(); });
            if (stopping_) return;
            if (rewind_ || serial != serial_) { av_frame_unref(c.frame); continue; }
            slot = free_.back();
            free_.pop_back();
        }
        VideoFrame& out = pool_[static_cast<size_t>(slot)];
        if (c.scaler == nullptr || c.frame->width != c.codec->width || c.frame->height != c.codec->height) {
            c.scaler = sws_getCachedContext(c.scaler, c.frame->width, c.frame->height,
                                            static_cast<AVPixelFormat>(c.frame->format), c.scaledWidth,
                                            c.scaledHeight, AV_PIX_FMT_RGBA, SWS_BILINEAR, nullptr, nullptr, nullptr);
        }
        bool converted = false;
        if (c.scaler != nullptr) {
            uint8_t* dst[4] = {c.direct ? out.image.pixels.data() : c.scratch.data(), nullptr, nullptr, nullptr};
            int stride[4] = {c.direct ? c.scaledWidth * 4 : c.scratchStride, 0, 0, 0};
            converted = sws_scale(c.scaler, c.frame->data, c.frame->linesize, 0, c.frame->height, dst, stride) > 0;
            if (converted && info_.rotation != 0) {
                Rotate(c.scratch.data(), c.scratchStride, c.scaledWidth, c.scaledHeight, info_.rotation, out.image);
            } else if (converted && !c.direct) {
                const size_t row = static_cast<size_t>(c.scaledWidth) * 4u;
                for (int y = 0; y < c.scaledHeight; ++y)
                    std::memcpy(out.image.pixels.data() + static_cast<size_t>(y) * row,
                                c.scratch.data() + static_cast<size_t>(y) * static_cast<size_t>(c.scratchStride), row);
            }
        }
        av_frame_unref(c.frame);
        out.time = t;
        out.index = index;

        std::lock_guard lock(mutex_);
        if (!converted || rewind_ || serial != serial_) {
            free_.push_back(slot);
            continue;
        }
        ++index;
        lastTime = t;
        ready_.push_back(slot);
        if (state_.load(std::memory_order_relaxed) == State::Opening) state_.store(State::Ready, std::memory_order_release);
        decoded_.notify_all();
    }
}

const VideoFrame* VideoDecoder::Due(double time, bool wait) {
    std::unique_lock lock(mutex_);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    for (;;) {
        bool taken = false;
        size_t count = 0;
        while (count < ready_.size() && pool_[static_cast<size_t>(ready_[count])].time <= time) {
            if (current_ >= 0) free_.push_back(current_);
            current_ = ready_[count];
            ++count;
            taken = true;
        }
        if (count > 0) ready_.erase(ready_.begin(), ready_.begin() + static_cast<std::ptrdiff_t>(count));
        if (taken) wake_.notify_one();
        if (!wait) break;
        // Enough is known once a frame later than `time` is decoded, or the pass has ended.
        auto known = [&] {
            return stopping_ || endOfPass_ || state_.load(std::memory_order_relaxed) == State::Failed ||
                   !ready_.empty();
        };
        if (!ready_.empty() || known()) {
            if (ready_.empty() || pool_[static_cast<size_t>(ready_.front())].time > time) break;
            continue;  // more frames became due while taking these
        }
        if (decoded_.wait_until(lock, deadline, known) == false) break;  // a stalled decoder: show what there is
    }
    return current_ >= 0 ? &pool_[static_cast<size_t>(current_)] : nullptr;
}

bool VideoDecoder::WaitOpened(double seconds) const {
    std::unique_lock lock(mutex_);
    return decoded_.wait_for(lock, std::chrono::duration<double>(seconds),
                             [&] { return state_.load(std::memory_order_relaxed) != State::Opening; });
}

bool VideoDecoder::Ended(double time) const {
    std::lock_guard lock(mutex_);
    if (state_.load(std::memory_order_relaxed) == State::Failed) return true;
    return endOfPass_ && ready_.empty() && time >= endTime_;
}

void VideoDecoder::Rewind() {
    {
        std::lock_guard lock(mutex_);
        rewind_ = true;
        ++serial_;
        for (int i : ready_) free_.push_back(i);
        ready_.clear();
        if (current_ >= 0) free_.push_back(current_);
        current_ = -1;
        endOfPass_ = false;
    }
    wake_.notify_all();
}

}  // namespace kn
