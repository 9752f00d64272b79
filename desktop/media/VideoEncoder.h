#pragma once
// H.264 video in an MP4 file from RGBA frames, the encoder behind "initCapturingDemo",
// "renderFrame" and "stopCapturing".
//
// Frames of any size are converted to YUV 4:2:0 (BT.601, limited range) at their own size on the
// caller's thread, straight into a bounded queue, and scaled to the file's size (when it
// differs) and encoded on a worker thread. When the queue is full the caller
// waits, so no frame is ever dropped. Timestamps come from the frame index: frame n is shown at
// n / frameRate seconds (constant frame rate), however fast or unevenly frames arrive.
//
// The file is written under a temporary name in the output's folder and renamed to the
// output path only when it is complete, so a failed or abandoned recording never leaves a
// truncated file at the output path.
//
// Not thread-safe: Open, PushFrame and Finish are called from one thread (the engine's main
// thread in the host).
#include "desktop/media/MediaResult.h"

#include <cstdint>
#include <memory>
#include <string>

namespace kinora::desktop {

struct VideoEncoderSettings {
    int width = 720;          // pixels, even
    int height = 1280;        // pixels, even
    int frameRate = 30;       // frames per second
    int bitRateKbps = 3000;   // average bit rate, kbit/s
    // libx264 speed preset. "veryfast" keeps encoding of a 1080x1920 recording faster than real
    // time on a desktop CPU at a quality that suits the bit rates the app asks for.
    std::string preset = "veryfast";
    int threads = 0;          // libx264 threads; 0: DefaultThreads(width, height)
    int lookahead = 0;        // frames x264's rate control looks ahead; 0: DefaultLookahead(threads)
    // Frames that may wait for the worker before the caller blocks (1.4 MB each at
    // 720 x 1280); 0: DefaultQueueFrames(threads).
    int queueFrames = 0;
};

class VideoEncoder {
public:
    // libx264 threads for frames of that size on this machine: as few as keep the encoder
    // ahead of the drawing, since every thread holds frames of its own (about 12 MB each at
    // 720 x 1280). Measured at 720 x 1280, veryfast: one thread encodes about 140 frames a
    // second, two about 270. One thread on 1-2 cores (drawing takes the cores there; x264's own
    // threads would only share them); two on 3-5 cores; three on 6 or more, where llvmpipe
    // draws fast enough that two threads hold the recording back (15 cores: 2.6-2.9 s against
    // 3.1-3.4 s with two, same machine state); four for frames above 1.5 times 720 x 1280 on 8
    // cores or more. x264's own choice (1.5 per core plus look-ahead) costs about 200 MB more
    // on 15 cores.
    static int DefaultThreads(int width = 720, int height = 1280);
    // Frames of rate-control look-ahead for that many threads. Each is a frame held (about
    // 3.3 MB at 720 x 1280): veryfast's 10 with one or two threads; 5 with three or more, which
    // keeps the encoder's memory where two threads had it (0.3 dB less PSNR at 3000 kbit/s on
    // the benchmark's frames).
    static int DefaultLookahead(int threads);
    // Frames the queue holds for that many threads. With one thread (1-2 cores) the encoder
    // and the drawing take turns at being the slower: still photos draw faster than x264
    // encodes them, transitions slower. Ten frames let the drawing run ahead while it is the
    // faster and the encoder catch up while it is not, instead of a core standing idle each
    // time (2 cores, bench theme: idle core time in the recording 0.44-0.58 -> 0.30-0.57
    // core-s, median 0.53 -> 0.40; peak +4-8 MB). With more threads the encoder keeps up and
    // four ride out a slow frame on either side.
    static int DefaultQueueFrames(int threads);

    VideoEncoder();
    ~VideoEncoder();  // abandons an unfinished file (temporary file removed)
    VideoEncoder(const VideoEncoder&) = delete;
    VideoEncoder& operator=(const VideoEncoder&) = delete;

    // Sets up the encoder and creates the temporary file. False with LastError() on a bad size
    // or rate, a missing encoder, or an output folder that cannot be written. An encoder that is
    // already open is abandoned first.
    bool Open(const std::string& outputPath, const VideoEncoderSettings& settings);

    // Queues one frame: width * height RGBA pixels, 4 bytes each, rows packed, top row first
    // (bottom row first when bottomUp). Returns false, without queueing, when the encoder is not
    // open or has failed (LastError() says why).
    bool PushFrame(const uint8_t* rgba, int width, int height, bool bottomUp = false);

    // Queues one frame already converted to YUV 4:2:0 (BT.601, limited range) at the encoder's
    // size, given as one buffer of `bytes` bytes holding the three planes at the offsets, with
    // the row strides, given. It goes to the encoder without scaling or conversion.
    struct YuvLayout {
        size_t offset[3] = {};
        int stride[3] = {};
    };
    bool PushYuvFrame(const uint8_t* planes, size_t bytes, const YuvLayout& layout);

    // Encodes what is queued, completes the file and moves it to the output path.
    // Returns the output path, or the first error met (and then no file is left behind).
    MediaResult Finish();

    // Stops at once and removes the temporary file.
    void Abandon();

    bool IsOpen() const;
    int64_t FramesPushed() const;
    std::string LastError() const;
    const VideoEncoderSettings& Settings() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace kinora::desktop
