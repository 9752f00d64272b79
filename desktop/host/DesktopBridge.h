#pragma once
// The desktop host's bridge class: answers the system's 21 host operations and its toasts.
//
// Media operations do real work: "getDuration" probes the file; "initCapturingDemo",
// "startCapturing", "renderFrame" and "stopCapturing" record an H.264 MP4 from the frames'
// textures; "mergeAudioVideo" merges it with the music. Every other operation (pickers,
// navigation, analytics) is checked for its argument kinds and recorded, so a script or a test
// can see it and answer. Every call, with its result or failure, goes to the call log.
//
// Answers that arrive later (`OnVideoComplete`, `OnMergeProgress`, `OnMergeComplete`) are
// queued by the worker threads and handed to the message sink only by DeliverMessages(), which
// the host calls on the main thread between frames. A background job that fails sends no
// completion message (that would report the failure as success): its reason is logged at
// error level and shown as a toast, and LastFailure() keeps it.
//
// Thread: CallStatic and DeliverMessages on the engine's main thread.
#include "desktop/host/FrameSource.h"
#include "desktop/host/HostCallLog.h"
#include "desktop/host/HostMessageQueue.h"
#include "engine/bridge/BridgeClass.h"

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace kinora::desktop {

class VideoEncoder;
class AudioVideoMerger;
struct EncodedSound;

struct DesktopBridgeConfig {
    std::string className;                // the name the bridge is registered under (for errors)
    std::string receiver = "PluginInterface";  // scene object that takes the host's answers
    std::string recordingFolder;          // recordings go here; empty: the system's temp folder
    std::string mergedPath;               // the merged video; empty: "<recording>-merged.mp4"
    int encoderThreads = 0;               // libx264 threads, 0: chosen from the core count
    // The file's size when set (both even and positive): the host encodes at this size whatever
    // the system asks for, scaling the frames (a host that serves one size). 0: the system's.
    int videoWidth = 0, videoHeight = 0;
    int audioBitRateKbps = 128;
};

class DesktopBridge : public kn::BridgeClass {
public:
    // Reads the pixels of the texture with GL name `glName`: sets width and height and fills
    // `rgba` with width * height RGBA pixels, top row first. False when the texture cannot be read.
    using PixelReader = std::function<bool(uint32_t glName, int& width, int& height, std::vector<uint8_t>& rgba)>;
    // Delivers a message to a scene object (normally kn::Engine::SendMessage).
    using MessageSink = std::function<void(std::string receiver, std::string method, std::string argument)>;
    // Sees each call once it is recorded (main thread), e.g. to answer a picker from a script.
    using CallObserver = std::function<void(const HostCall& call)>;

    DesktopBridge(DesktopBridgeConfig config, PixelReader reader, MessageSink sink);
    ~DesktopBridge() override;  // abandons a recording, cancels a merge, waits for the workers

    std::optional<std::string> CallStatic(const std::string& method, const std::vector<kn::BridgeArg>& args) override;

    // A toast from the system: recorded as a call of "toast" with the text.
    void ShowToast(const std::string& text);

    // Main thread: hands every queued answer to the sink, oldest first; returns how many.
    int DeliverMessages();
    // No recording is being finished, no merge runs and no answer waits for delivery.
    bool Idle() const;
    // While the host works in the background (finishing a file, merging) and no answer waits,
    // blocks the caller until one arrives or `seconds` of real time have passed. Frames that
    // cost next to nothing (headless, nothing drawn) would otherwise race through a frame-time
    // timeout before a worker is done. True when an answer waits for delivery.
    bool WaitForAnswer(double seconds) const;

    // Frames come from this source instead of the pixel reader (not owned; must outlive the
    // recordings; null: the pixel reader).
    void SetFrameSource(FrameSource* source) { frameSource_ = source; }

    HostCallLog& Log() { return log_; }
    void SetCallObserver(CallObserver observer) { observer_ = std::move(observer); }
    const std::string& LastFailure() const { return lastFailure_; }
    int64_t FramesTaken() const { return framesTaken_; }
    // The running merge's latest percentage (0 … 100), -1 before a merge has reported.
    int MergePercent() const { return mergePercent_; }
    const DesktopBridgeConfig& Config() const { return config_; }
    // The merged video of the next "mergeAudioVideo" (empty: next to the recording).
    void SetMergedPath(std::string path) { config_.mergedPath = std::move(path); }

private:
    std::optional<std::string> Dispatch(const std::string& method, const std::vector<kn::BridgeArg>& args);
    std::string GetDuration(const std::vector<kn::BridgeArg>& args);
    void InitCapturing(const std::vector<kn::BridgeArg>& args);
    void StartCapturing();
    void RenderFrame(const std::vector<kn::BridgeArg>& args);
    void StopCapturing();
    void MergeAudioVideo(const std::vector<kn::BridgeArg>& args);
    void Post(std::string method, std::string argument);
    void PostFailure(std::string reason);
    void ReapFinishedJobs(bool wait);

    DesktopBridgeConfig config_;
    PixelReader reader_;
    FrameSource* frameSource_ = nullptr;
    MessageSink sink_;
    CallObserver observer_;
    HostCallLog log_;
    HostMessageQueue queue_;

    struct Capture {
        bool initialised = false;
        int width = 0, height = 0, frameRate = 0, bitRateKbps = 0;
    } capture_;
    std::unique_ptr<VideoEncoder> encoder_;  // open between startCapturing and stopCapturing
    std::vector<uint8_t> pixels_;            // reused for every frame
    int64_t framesTaken_ = 0;
    int recordings_ = 0;
    std::unique_ptr<AudioVideoMerger> merger_;
    std::atomic<bool> merging_{false};
    // The music whose length the system asked for last ("getDuration" comes just before a
    // recording), encoded for the merge on a worker while the recording runs.
    std::string musicPath_;
    std::string encodedSoundPath_;
    std::shared_future<std::shared_ptr<const EncodedSound>> encodedSound_;
    std::atomic<bool> stopEncodingSound_{false};
    std::atomic<int> mergePercent_{-1};       // from mergeAudioVideo until its last answer is queued
    struct Job;
    std::vector<std::unique_ptr<Job>> jobs_;  // encoder finishes in flight
    std::string lastFailure_;

    // Media files this bridge has read whole or written itself (the music it measured, the
    // recordings it finished), as they were then. A merge of such a file, unchanged since, need
    // not read it again to know it is good: on the save's tail that read had the main thread to
    // itself. Written by the encoder's finishing worker too.
    struct KnownFile {
        std::string path;
        uintmax_t bytes = 0;
        std::filesystem::file_time_type changed{};
    };
    void Vouch(const std::string& path);
    bool Vouched(const std::string& path) const;  // known and not changed since
    mutable std::mutex knownMutex_;
    std::vector<KnownFile> known_;
};

}  // namespace kinora::desktop
