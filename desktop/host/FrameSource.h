#pragma once
// Where the desktop bridge's "renderFrame" gets its pixels: the source takes the texture the
// system names and hands the frame to the encoder. It may keep the newest frames in flight (a
// read-back still under way) and hand them over later, in order; Drain hands over the rest.
// Thread: the thread whose GL context is current (the engine's main thread).
#include <cstdint>
#include <string>

namespace kinora::desktop {

class VideoEncoder;

class FrameSource {
public:
    virtual ~FrameSource() = default;
    // Takes the frame in the texture with GL name `glName` now (later drawing into the texture
    // does not change it). False with `error` when it cannot be read or queued.
    virtual bool Take(uint32_t glName, VideoEncoder& encoder, std::string& error) = 0;
    // Every frame taken so far reaches the encoder.
    virtual bool Drain(VideoEncoder& encoder, std::string& error) = 0;
    // A recording was abandoned: frames in flight are forgotten.
    virtual void Drop() = 0;
};

}  // namespace kinora::desktop
