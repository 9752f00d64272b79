#pragma once
// Plays a video file into a texture, on the engine's clock. Prepare() opens the file and starts
// decoding ahead on a worker; once isPrepared(), Play() runs the playback clock, which advances
// by the frame time every Update; each frame the texture shows the decoded frame due at that
// time. Looping restarts the video at its end without a pause; without looping, playback stops
// after the last frame, which stays in the texture.
//
// The live window never waits for the decoder (a late frame shows a frame later); offline runs
// on the fixed-step clock call SetWaitForFrames(true) so every run records the same pictures.
//
// Copies (templates) take the settings only: a copy has no decoder, no texture and is stopped.
// Main thread only.
#include <memory>
#include <string>

#include "engine/media/video/VideoDecoder.h"
#include "engine/render/Handles.h"
#include "engine/scene/Component.h"

namespace kn {

class Renderer;

class VideoPlayer : public ComponentBase<VideoPlayer> {
public:
    std::string url;         // a path or a "file://" address
    bool isLooping = true;
    bool playOnAwake = false;
    VideoDecoder::Options decodeOptions;

    VideoPlayer() = default;
    VideoPlayer(const VideoPlayer& other);
    ~VideoPlayer() override;

    // Opens `url` if it is not open already (a new url reopens). Returns at once.
    void Prepare();
    bool isPrepared() const;
    // Prepares first when needed; playback starts once prepared.
    void Play();
    void Pause();
    // Stops playback and releases the decoder; the texture keeps the last frame.
    void Stop();
    bool isPlaying() const { return playing_; }
    // Rewinds to the first frame (the only seek the system needs). Playback time stays at 0
    // until that frame is shown, so nothing after a rewind is passed over while the decoder
    // seeks (in live runs that takes a frame or two; offline runs wait for it here).
    void Rewind();

    // Playback seconds since the first frame (growing over loops); 0 when stopped.
    double time() const { return time_; }
    // Index of the shown frame within the current pass; -1 before the first.
    int64_t frame() const { return frameIndex_; }
    // From the file, once prepared; 0 before.
    double length() const;
    int width() const;
    int height() const;
    // Empty until a frame was shown. The same texture for the player's whole life.
    TextureId texture() const { return texture_; }
    // Names the file and the cause when the video could not be played; empty otherwise.
    std::string error() const;

    static void SetWaitForFrames(bool wait);
    static bool WaitsForFrames();

protected:
    void Awake() override;
    void Update() override;
    void OnDestroy() override;

private:
    void ShowDueFrame();
    void ReleaseTexture();

    std::unique_ptr<VideoDecoder> decoder_;
    std::string openedUrl_;
    bool playing_ = false;
    bool playRequested_ = false;
    bool awaitingFirst_ = false;  // rewound; the clock waits for the first frame
    double time_ = 0;
    int64_t frameIndex_ = -1;
    const VideoFrame* shown_ = nullptr;
    TextureId texture_;
    Renderer* textureOwner_ = nullptr;
    std::string lastError_;
};

}  // namespace kn
