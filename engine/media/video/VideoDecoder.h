#pragma once
// Decodes one video file ahead of playback on a worker thread, into a small pool of RGBA
// frames that the main thread takes as they fall due. The worker applies the file's rotation
// tag (a phone's portrait video is stored sideways with a tag), so frames come out upright, and
// scales them to fit a bounding box without ever enlarging them.
//
// Times are seconds of playback since the first frame; with looping on they keep growing over
// every pass (pass k adds k times the video's length), so the player's clock never jumps back.
// The pool has a fixed number of frames, allocated when the first frame is decoded: taking a
// frame copies nothing and allocates nothing.
//
// Thread: construct, query and destroy on one thread (the main thread); the worker is private.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/render/Image.h"

namespace kn {

struct VideoInfo {
    int width = 0;          // of the decoded frames: upright, after scaling
    int height = 0;
    int sourceWidth = 0;    // as coded in the file, before the rotation tag
    int sourceHeight = 0;
    int rotation = 0;       // clockwise degrees applied to make the picture upright: 0, 90, 180, 270
    double frameRate = 0;   // frames per second as the file declares it (0 when unknown)
    double duration = 0;    // seconds as the file declares them (0 when unknown)
    std::string codec;      // decoder name ("h264", "hevc", "vp9", ...)
};

struct VideoFrame {
    double time = 0;      // playback seconds at which the frame is due
    int64_t index = 0;    // frames decoded since the start of the current pass
    Image image;          // RGBA, top row first, VideoInfo's size
};

class VideoDecoder {
public:
    struct Options {
        // The frames fit inside this box (swapped for landscape videos), aspect kept.
        int maxWidth = 1080;
        int maxHeight = 1920;
        int aheadFrames = 4;  // decoded frames waiting at most
    };
    enum class State { Opening, Ready, Failed };

    VideoDecoder(std::string path, Options options);
    explicit VideoDecoder(std::string path) : VideoDecoder(std::move(path), Options{}) {}
    ~VideoDecoder();
    VideoDecoder(const VideoDecoder&) = delete;
    VideoDecoder& operator=(const VideoDecoder&) = delete;

    // Ready once the file is open and its first frame decoded.
    State state() const { return state_.load(std::memory_order_acquire); }
    // Blocks until the state is no longer Opening, at most `seconds`; false on time-out.
    bool WaitOpened(double seconds) const;
    // Names the file and the cause; empty unless Failed. Read only after state() said Failed.
    const std::string& error() const { return error_; }
    // Valid once Ready.
    const VideoInfo& info() const { return info_; }

    // Takes effect at the end of the current pass.
    void SetLooping(bool looping) { looping_.store(looping, std::memory_order_relaxed); }

    // The newest frame due at `time` (its time at most `time`), or the one returned before when
    // no newer one is due; null before the first frame. Frames passed over go back to the pool.
    // With `wait`, blocks until the worker has decoded far enough to know which frame is due
    // (offline runs, so a recording is the same at every run); never longer than a few seconds.
    // The frame stays valid until the next call of Due, Rewind or the destructor.
    const VideoFrame* Due(double time, bool wait);
    // True once every frame of a pass without looping has been taken and `time` reached the
    // end of the last one.
    bool Ended(double time) const;
    // Back to the first frame; playback time restarts at 0.
    void Rewind();

private:
    struct Slot;
    void Run();
    bool Open(struct DecodeContext& c);
    void Fail(std::string why);

    const std::string path_;
    const Options options_;
    std::atomic<State> state_{State::Opening};
    std::atomic<bool> looping_{true};
    std::string error_;
    VideoInfo info_;

    mutable std::mutex mutex_;
    std::condition_variable wake_;     // the worker waits for a free frame or a command
    mutable std::condition_variable decoded_;  // Due(wait) waits for the worker
    std::vector<VideoFrame> pool_;     // all frames; sized once
    std::vector<int> free_;            // indices into pool_
    std::vector<int> ready_;           // decoded, in time order
    int current_ = -1;                 // the frame last handed out
    bool endOfPass_ = false;           // the worker reached the end without looping
    double endTime_ = 0;               // time at which the last frame of that pass ends
    int64_t serial_ = 0;               // bumped by Rewind; frames of an older serial are dropped
    bool rewind_ = false;
    bool stopping_ = false;
    std::thread worker_;
};

}  // namespace kn
