/*
 * Turns raw pictures pushed one at a time into an H.264 MP4 file, with the encoding done on a
 * worker thread. Open checks the settings, writes the file header under a temporary name and
 * starts the worker; each push copies or converts one picture into a queue slot, and the worker
 * scales it if needed, encodes it and writes the packets. Finish closes the queue, waits for the
 * worker and renames the file, while Abandon stops early and deletes it. The first failure on
 * either thread is kept as the reason that later calls report.
 */
#include "desktop/media/VideoEncoder.h"

#include "desktop/media/EncoderMemory.h"
#include "desktop/media/Ffmpeg.h"
#include "desktop/media/FrameQueue.h"

#include <sched.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <system_error>
#include <thread>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

#include <libyuv/convert.h>
#include <libyuv/scale.h>

namespace kinora::desktop {

// State shared by the caller's thread and the worker. The FFmpeg objects are set up before the
// worker starts, used by it alone while it runs, and touched again by the caller only after the
// join. Both threads use the queue, the two atomic flags and the error text, which has its own
// mutex.
struct VideoEncoder::Impl {
    VideoEncoderSettings settings;
    std::string outputPath;
    std::string tempPath;
    bool open = false;
    // Counts accepted frames and doubles as the next frame's index, which becomes its timestamp.
    int64_t pushed = 0;

    AVFormatContext* format = nullptr;
    AVCodecContext* codec = nullptr;
    AVStream* stream = nullptr;
    SwsContext* scaler = nullptr;
    AVFrame* picture = nullptr;
    AVFrame* lent = nullptr;  // wraps a queued YUV frame's planes while it is encoded
    AVPacket* packet = nullptr;

    std::unique_ptr<FrameQueue> queue;
    std::thread worker;
    std::atomic<bool> failed{false};
    // Tells the worker to leave without completing the file, as opposed to a queue that was closed
    // because all frames are in.
    std::atomic<bool> abandoned{false};
    mutable std::mutex errorMutex;
    std::string error;

    size_t reserved = 0;  // bytes every queue buffer was sized for
    // Only ever grows: frames of one size reach the queue's Reserve once, and a smaller frame
    // later changes nothing.
    void ReserveSlots(size_t bytes) {
        if (bytes <= reserved) return;
        queue->Reserve(bytes);
        reserved = bytes;
    }

    // Runs on either thread. Only the first reason is stored, since later ones tend to be its
    // consequences. The text is set before the flag, so a thread that sees failed also finds a
    // reason. The queue does not exist yet while the file is being opened, hence the null test.
    void Fail(std::string reason) {
        {
            std::lock_guard lock(errorMutex);
            if (error.empty()) error = std::move(reason);
        }
        failed = true;
        if (queue) queue->Abort();
    }

    std::string Error() const {
        std::lock_guard lock(errorMutex);
        return error;
    }

    bool OpenAll();
    void Run();
    bool EncodeSlot(const FrameSlot& slot);
    bool EncodeYuvSlot(FrameSlot& slot);
    bool Send(const AVFrame* frame);
    void Release();
};

// Leaves whatever it had built in place when it fails; Open then calls Release, which copes with a
// half-built state, and removes the temporary file.
bool VideoEncoder::Impl::OpenAll() {
    const VideoEncoderSettings& s = settings;
    // The encoder works in 4:2:0, where each colour plane has half the width and half the height,
    // so an odd side would not divide.
    if (s.width <= 0 || s.height <= 0 || s.width % 2 != 0 || s.height % 2 != 0 || s.width > 8192 ||
        s.height > 8192) {
        Fail("video size " + std::to_string(s.width) + "x" + std::to_string(s.height) +
             " is not usable (both sides must be even, 2 to 8192 pixels)");
        return false;
    }
    if (s.frameRate <= 0 || s.frameRate > 240) {
        Fail("video frame rate " + std::to_string(s.frameRate) + " is not usable (1 to 240)");
        return false;
    }
    if (s.bitRateKbps <= 0) {
        Fail("video bit rate " + std::to_string(s.bitRateKbps) + " kbit/s is not usable");
        return false;
    }
    std::filesystem::path folder = std::filesystem::path(outputPath).parent_path();
    // A bare file name has an empty parent path, which means the current folder.
    if (folder.empty()) folder = ".";
    std::error_code ec;
    // The error_code overloads keep a file system error from being thrown. A missing path also
    // counts as no directory, so the second query only picks the wording of the message.
    if (!std::filesystem::is_directory(folder, ec)) {
        const bool exists = std::filesystem::exists(folder, ec);
        Fail("cannot write video file '" + outputPath + "': '" + folder.string() +
             (exists ? "' is not a folder" : "' does not exist"));
        return false;
    }

    const AVCodec* h264 = avcodec_find_encoder_by_name("libx264");
    if (!h264) {
        Fail("cannot encode video: this FFmpeg has no libx264 encoder");
        return false;
    }
    int rc = avformat_alloc_output_context2(&format, nullptr, "mp4", tempPath.c_str());
    if (rc < 0 || !format) {
        Fail("cannot set up an MP4 file: " + Ffmpeg::ErrorText(rc));
        return false;
    }
    codec = avcodec_alloc_context3(h264);
    codec->width = s.width;
    codec->height = s.height;
    codec->pix_fmt = AV_PIX_FMT_YUV420P;
    // One tick is one frame, so a frame's index serves directly as its timestamp: at 30 frames a
    // second, index 90 is shown at 3 seconds.
    codec->time_base = AVRational{1, s.frameRate};
    codec->framerate = AVRational{s.frameRate, 1};
    // Widened before the multiplication, so that a large kbit/s value cannot overflow an int.
    codec->bit_rate = static_cast<int64_t>(s.bitRateKbps) * 1000;
    codec->thread_count = s.threads > 0 ? s.threads : DefaultThreads(s.width, s.height);
    // Taken from the thread count just settled, so a count given in the settings also steers the
    // default lookahead.
    const int lookahead = s.lookahead > 0 ? s.lookahead : DefaultLookahead(codec->thread_count);
    // MP4 keeps the H.264 parameter sets in the file header instead of in the packets. The flag
    // has to be set before the codec is opened.
    if (format->oformat->flags & AVFMT_GLOBALHEADER) codec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    av_opt_set(codec->priv_data, "preset", s.preset.c_str(), 0);
    // x264's lookahead thread hands its frame-type decisions over in batches whose size depends
    // on how far it got when asked, so with it the same frames encode differently from run to
    // run (and a busy machine changes the picture). Lookahead in the encoding threads keeps the
    // file the same at every run at no measurable cost in speed.
    const std::string x264Params = "sync-lookahead=0:rc-lookahead=" + std::to_string(lookahead);
    av_opt_set(codec->priv_data, "x264-params", x264Params.c_str(), 0);
    rc = avcodec_open2(codec, h264, nullptr);
    if (rc < 0) {
        Fail("cannot start the H.264 encoder (preset '" + s.preset + "'): " + Ffmpeg::ErrorText(rc));
        return false;
    }
    stream = avformat_new_stream(format, nullptr);
    // Must follow avcodec_open2: the parameter sets exist only once the encoder is open, and the
    // header written below needs them.
    if (!stream || avcodec_parameters_from_context(stream->codecpar, codec) < 0) {
        Fail("cannot set up the video stream");
        return false;
    }
    stream->time_base = codec->time_base;
    stream->avg_frame_rate = codec->framerate;

    rc = avio_open(&format->pb, tempPath.c_str(), AVIO_FLAG_WRITE);
    if (rc < 0) {
        Fail("cannot write video file '" + outputPath + "': " + Ffmpeg::ErrorText(rc));
        return false;
    }
    rc = avformat_write_header(format, nullptr);
    if (rc < 0) {
        Fail("cannot write video file '" + outputPath + "': " + Ffmpeg::ErrorText(rc));
        return false;
    }
    picture = av_frame_alloc();
    lent = av_frame_alloc();
    packet = av_packet_alloc();
    picture->format = AV_PIX_FMT_YUV420P;
    picture->width = s.width;
    picture->height = s.height;
    // Allocates the planes from the format and size set just above. This picture is the target of
    // every scaled or converted frame; frames already in the right form bypass it.
    if (av_frame_get_buffer(picture, 0) < 0) {
        Fail("out of memory for a video frame");
        return false;
    }
    return true;
}

// Hands one frame to the encoder and writes every packet that is ready. The encoder holds frames
// back, so a call may write none or several. A null frame starts the final drain: the loop then
// ends with AVERROR_EOF instead of EAGAIN, and the encoder takes no more frames.
bool VideoEncoder::Impl::Send(const AVFrame* frame) {
    int rc = avcodec_send_frame(codec, frame);
    if (rc < 0) {
        Fail("video encoding failed: " + Ffmpeg::ErrorText(rc));
        return false;
    }
    for (;;) {
        rc = avcodec_receive_packet(codec, packet);
        if (rc == AVERROR(EAGAIN) || rc == AVERROR_EOF) return true;
        if (rc < 0) {
            Fail("video encoding failed: " + Ffmpeg::ErrorText(rc));
            return false;
        }
        // Constant frame rate: every frame lasts one period, the last one included.
        if (packet->duration <= 0) packet->duration = 1;
        // The muxer may replace the stream's time base when it writes the header, so the codec's
        // ticks cannot be used as they are. With a stream base of 1/15360, one frame at 30 per
        // second becomes 512 ticks.
        av_packet_rescale_ts(packet, codec->time_base, stream->time_base);
        packet->stream_index = stream->index;
        rc = av_interleaved_write_frame(format, packet);
        if (rc < 0) {
            Fail("cannot write video file '" + outputPath + "': " + Ffmpeg::ErrorText(rc));
            return false;
        }
    }
}

// The slot's memory is lent to the encoder for one Send: libx264 copies the picture during the
// call, so a reference-counted wrapper that frees nothing spares FFmpeg's own copy of it.
bool VideoEncoder::Impl::EncodeYuvSlot(FrameSlot& slot) {
    if (slot.width != settings.width || slot.height != settings.height) {
        // A frame of another size (the drawing size, not the file's): scaled plane by plane.
        if (av_frame_make_writable(picture) < 0) {
            Fail("out of memory for a video frame");
            return false;
        }
        const uint8_t* base = slot.rgba.data();
        libyuv::I420Scale(base + slot.planeOffset[0], slot.planeStride[0], base + slot.planeOffset[1], slot.planeStride[1],
                          base + slot.planeOffset[2], slot.planeStride[2], slot.width, slot.height, picture->data[0],
                          picture->linesize[0], picture->data[1], picture->linesize[1], picture->data[2],
                          picture->linesize[2], settings.width, settings.height, libyuv::kFilterBox);
        picture->pts = slot.index;
        return Send(picture);
    }
    // Clears the fields as well as the references, so format, size and planes are set again for
    // every frame.
    av_frame_unref(lent);
    lent->format = AV_PIX_FMT_YUV420P;
    lent->width = settings.width;
    lent->height = settings.height;
    // The buffer covers the whole slot, with all three planes inside it. Its free callback does
    // nothing because the slot keeps owning the memory.
    lent->buf[0] = av_buffer_create(slot.rgba.data(), slot.rgba.size(), [](void*, uint8_t*) {}, nullptr, 0);
    if (!lent->buf[0]) {
        Fail("out of memory for a video frame");
        return false;
    }
    for (int p = 0; p < 3; ++p) {
        lent->data[p] = slot.rgba.data() + slot.planeOffset[p];
        lent->linesize[p] = slot.planeStride[p];
    }
    lent->pts = slot.index;
    const bool ok = Send(lent);
    // Drops the wrapper before Run gives the slot back to the queue, where it can be filled with
    // the next frame.
    av_frame_unref(lent);
    return ok;
}

// Handles RGBA slots, which PushFrame makes only for odd sizes. One swscale pass both resizes to
// the file's size and converts to YUV.
bool VideoEncoder::Impl::EncodeSlot(const FrameSlot& slot) {
    // Returns the same scaler while the sizes stay the same and builds a new one when a frame of
    // another size arrives.
    scaler = sws_getCachedContext(scaler, slot.width, slot.height, AV_PIX_FMT_RGBA, settings.width,
                                  settings.height, AV_PIX_FMT_YUV420P, SWS_BILINEAR, nullptr, nullptr,
                                  nullptr);
    if (!scaler) {
        Fail("cannot convert a " + std::to_string(slot.width) + "x" + std::to_string(slot.height) + " frame");
        return false;
    }
    if (av_frame_make_writable(picture) < 0) {
        Fail("out of memory for a video frame");
        return false;
    }
    const int rowBytes = slot.width * 4;
    const uint8_t* source[4] = {slot.rgba.data(), nullptr, nullptr, nullptr};
    int strides[4] = {rowBytes, 0, 0, 0};
    // Starts at the last stored row and steps backwards, which flips the picture without a copy.
    // For a 5x3 frame a row is 20 bytes, so reading starts at byte 40 with a stride of -20.
    if (slot.bottomUp) {
        source[0] = slot.rgba.data() + static_cast<size_t>(slot.height - 1) * static_cast<size_t>(rowBytes);
        strides[0] = -rowBytes;
    }
    sws_scale(scaler, source, strides, 0, slot.height, picture->data, picture->linesize);
    picture->pts = slot.index;
    return Send(picture);
}

// The worker's whole life: encode until the queue yields no more slots, then drain the encoder and
// write the trailer.
void VideoEncoder::Impl::Run() {
    while (FrameSlot* slot = queue->AcquireFilled()) {
        // A failure on the caller's side also stops encoding here. The slot goes back to the queue
        // whether or not it was encoded.
        bool ok = !failed && (slot->yuv ? EncodeYuvSlot(*slot) : EncodeSlot(*slot));
        queue->Release(slot);
        if (!ok) return;
    }
    // The loop also ends on an abort, and in that case the file is about to be deleted, so
    // completing it would be wasted work.
    if (failed || abandoned) return;
    // Without this drain the frames still held in the encoder would be missing from the end of the
    // video. It has to come before the trailer, which holds the index of all packets.
    if (!Send(nullptr)) return;
    int rc = av_write_trailer(format);
    if (rc < 0) Fail("cannot complete video file '" + outputPath + "': " + Ffmpeg::ErrorText(rc));
}

// Call only when the worker is not running. The output is closed first because freeing the format
// context does not close it; the stream belongs to that context and is only forgotten. The error,
// the counters and the paths stay readable.
void VideoEncoder::Impl::Release() {
    if (format && format->pb) avio_closep(&format->pb);
    avformat_free_context(format);
    format = nullptr;
    stream = nullptr;
    avcodec_free_context(&codec);
    sws_freeContext(scaler);
    scaler = nullptr;
    av_frame_free(&picture);
    av_frame_free(&lent);
    av_packet_free(&packet);
    queue.reset();
    open = false;
}

// Starts with an empty Impl, so the query methods work before the first Open.
VideoEncoder::VideoEncoder() : impl_(std::make_unique<Impl>()) {}

VideoEncoder::~VideoEncoder() { Abandon(); }

// Discards any recording still in progress, then starts from a new Impl, so no error or frame
// count carries over. After a failure LastError gives the reason.
bool VideoEncoder::Open(const std::string& outputPath, const VideoEncoderSettings& settings) {
    Abandon();
    Ffmpeg::RouteLogs();
    // Before x264 makes its first frame buffers (see EncoderMemory.h); once for the process.
    static const bool smallPages = DeclineRequestedHugePages(SystemHugePageMode());
    (void)smallPages;
    impl_ = std::make_unique<Impl>();
    impl_->settings = settings;
    impl_->outputPath = outputPath;
    impl_->tempPath = Ffmpeg::TemporaryPathFor(outputPath);
    if (!impl_->OpenAll()) {
        impl_->Release();
        std::error_code ec;
        std::filesystem::remove(impl_->tempPath, ec);
        return false;
    }
    impl_->queue = std::make_unique<FrameQueue>(
        settings.queueFrames > 0 ? settings.queueFrames : DefaultQueueFrames(impl_->codec->thread_count));
    impl_->open = true;
    // Started last, when everything it uses exists. It holds a plain pointer to the Impl, so the
    // Impl may be replaced or destroyed only after the join in Finish or Abandon.
    impl_->worker = std::thread([impl = impl_.get()] { impl->Run(); });
    return true;
}

// The caller's pixels are no longer needed once this returns. A frame that cannot be encoded fails
// the whole recording, not just that frame.
bool VideoEncoder::PushFrame(const uint8_t* rgba, int width, int height, bool bottomUp) {
    Impl& m = *impl_;
    if (!m.open) {
        if (m.Error().empty()) m.Fail("the video encoder is not open");
        return false;
    }
    if (m.failed) return false;
    if (!rgba || width <= 0 || height <= 0) {
        m.Fail("a video frame of " + std::to_string(width) + "x" + std::to_string(height) + " pixels cannot be encoded");
        return false;
    }
    const bool even = width % 2 == 0 && height % 2 == 0;
    const size_t pixels = static_cast<size_t>(width) * static_cast<size_t>(height);
    // Sizes the buffers before a slot is taken. A 1280x720 frame needs 1,382,400 bytes as YUV,
    // against 3,686,400 as RGBA.
    m.ReserveSlots(even ? pixels * 3 / 2 : pixels * 4);
    FrameSlot* slot = m.queue->AcquireFree();
    if (!slot) return false;
    slot->width = width;
    slot->height = height;
    // Counted only once a slot is in hand, so a refused frame leaves no gap in the timestamps.
    slot->index = m.pushed++;
    if (even) {
        // Converted here, at the frame's own size, straight from the caller's pixels: the queue
        // holds 1.5 bytes a pixel instead of 4 and the frame is not copied first. The worker
        // only scales when the file's size differs.
        const size_t w = static_cast<size_t>(width), h = static_cast<size_t>(height);
        slot->rgba.resize(w * h * 3 / 2);
        slot->yuv = true;
        slot->bottomUp = false;
        // The three planes lie one after another without padding. At 1280x720 they start at 0,
        // 921,600 and 1,152,000, with strides of 1280, 640 and 640.
        slot->planeOffset[0] = 0;
        slot->planeOffset[1] = w * h;
        slot->planeOffset[2] = w * h + (w / 2) * (h / 2);
        slot->planeStride[0] = width;
        slot->planeStride[1] = slot->planeStride[2] = width / 2;
        uint8_t* base = slot->rgba.data();
        const int rowBytes = width * 4;
        // libyuv's "ABGR" is R, G, B, A in memory; bottom-up rows are read from the last with a
        // negative stride.
        libyuv::ABGRToI420(bottomUp ? rgba + (h - 1) * w * 4 : rgba, bottomUp ? -rowBytes : rowBytes,
                           base + slot->planeOffset[0], slot->planeStride[0], base + slot->planeOffset[1],
                           slot->planeStride[1], base + slot->planeOffset[2], slot->planeStride[2], width, height);
    } else {
        // Odd sizes have no exact 4:2:0 layout: the worker scales and converts them.
        const size_t bytes = static_cast<size_t>(width) * static_cast<size_t>(height) * 4;
        slot->rgba.resize(bytes);
        std::memcpy(slot->rgba.data(), rgba, bytes);
        slot->bottomUp = bottomUp;
        slot->yuv = false;
    }
    m.queue->Submit(slot);
    return true;
}

// Takes planes that already have the file's size and copies them with the caller's own offsets and
// strides, padding included, so the worker can lend them to the encoder without scaling.
bool VideoEncoder::PushYuvFrame(const uint8_t* planes, size_t bytes, const YuvLayout& layout) {
    Impl& m = *impl_;
    if (!m.open) {
        if (m.Error().empty()) m.Fail("the video encoder is not open");
        return false;
    }
    if (m.failed) return false;
    const int w = m.settings.width, h = m.settings.height;
    const size_t rows[3] = {static_cast<size_t>(h), static_cast<size_t>(h / 2), static_cast<size_t>(h / 2)};
    const int widths[3] = {w, w / 2, w / 2};
    bool fits = planes != nullptr;
    // The last row needs only its visible width, not a full stride. Testing the stride first also
    // rules out negative values before the cast to size_t. For tightly packed 1280x720 the last
    // plane ends at 1,152,000 + 359 * 640 + 640 = 1,382,400 bytes.
    for (int p = 0; fits && p < 3; ++p)
        fits = layout.stride[p] >= widths[p] &&
               layout.offset[p] + (rows[p] - 1) * static_cast<size_t>(layout.stride[p]) + static_cast<size_t>(widths[p]) <= bytes;
    if (!fits) {
        m.Fail("a YUV video frame does not hold " + std::to_string(w) + "x" + std::to_string(h) + " pixels");
        return false;
    }
    m.ReserveSlots(bytes);
    FrameSlot* slot = m.queue->AcquireFree();
    if (!slot) return false;
    slot->rgba.resize(bytes);
    std::memcpy(slot->rgba.data(), planes, bytes);
    slot->width = w;
    slot->height = h;
    slot->bottomUp = false;
    slot->yuv = true;
    for (int p = 0; p < 3; ++p) {
        slot->planeOffset[p] = layout.offset[p];
        slot->planeStride[p] = layout.stride[p];
    }
    slot->index = m.pushed++;
    m.queue->Submit(slot);
    return true;
}

// Counts the cores this thread may run on, which can be fewer than the machine has, and falls back
// to the hardware count.
int VideoEncoder::DefaultThreads(int width, int height) {
    cpu_set_t set;
    CPU_ZERO(&set);
    int cores = 0;
    if (sched_getaffinity(0, sizeof set, &set) == 0) cores = CPU_COUNT(&set);
    if (cores <= 0) cores = static_cast<int>(std::thread::hardware_concurrency());
    if (cores <= 2) return 1;
    // True above one and a half times 1280x720, that is 1,382,400 pixels. With 8 cores, 1920x1080
    // therefore gets 4 threads and 1280x720 gets 3; with 4 cores both get 2.
    const bool large = static_cast<int64_t>(width) * height * 2 > int64_t{720} * 1280 * 3;
    if (large && cores >= 8) return 4;
    return cores >= 6 ? 3 : 2;
}

int VideoEncoder::DefaultLookahead(int threads) { return threads >= 3 ? 5 : 10; }

int VideoEncoder::DefaultQueueFrames(int threads) { return threads <= 1 ? 10 : 4; }

// Blocks until every queued frame is encoded. A second call, or one after a failed Open, returns
// the stored reason or says that the encoder is not open.
MediaResult VideoEncoder::Finish() {
    Impl& m = *impl_;
    if (!m.open) {
        std::string reason = m.Error();
        return MediaResult::Failure(reason.empty() ? "the video encoder is not open" : reason);
    }
    m.queue->Close();
    if (m.worker.joinable()) m.worker.join();
    if (!m.failed && m.pushed == 0) m.Fail("no frames were recorded");
    // Closed here and not left to Release, because closing flushes the last buffered bytes and
    // Release ignores the result. The pointer becomes null, so Release does not close it again.
    if (!m.failed && m.format->pb) {
        int rc = avio_closep(&m.format->pb);
        if (rc < 0) m.Fail("cannot complete video file '" + m.outputPath + "': " + Ffmpeg::ErrorText(rc));
    }
    m.Release();
    std::error_code ec;
    if (!m.failed) {
        // The output name is used only once the trailer is written and the file is closed, so an
        // incomplete video never appears under it.
        std::filesystem::rename(m.tempPath, m.outputPath, ec);
        if (ec) m.Fail("cannot move the finished video to '" + m.outputPath + "': " + ec.message());
    }
    // Tested again because the rename may have just failed.
    if (m.failed) {
        std::filesystem::remove(m.tempPath, ec);
        return MediaResult::Failure(m.Error());
    }
    return MediaResult::Success(m.outputPath);
}

// Does nothing unless a recording is open, so it is harmless after Finish and in the destructor.
void VideoEncoder::Abandon() {
    if (!impl_ || !impl_->open) return;
    Impl& m = *impl_;
    // Set before the abort, so the worker already sees it when it leaves its loop and skips the
    // drain and the trailer.
    m.abandoned = true;
    m.queue->Abort();
    if (m.worker.joinable()) m.worker.join();
    m.Release();
    std::error_code ec;
    std::filesystem::remove(m.tempPath, ec);
}

bool VideoEncoder::IsOpen() const { return impl_->open; }
// Still gives the count after Finish, until the next Open replaces the Impl.
int64_t VideoEncoder::FramesPushed() const { return impl_->pushed; }
std::string VideoEncoder::LastError() const { return impl_->Error(); }
const VideoEncoderSettings& VideoEncoder::Settings() const { return impl_->settings; }

}  // namespace kinora::desktop
