#pragma once
// Puts the recorded video and the music together, the work behind "mergeAudioVideo".
//
// The video stream is copied as it is (not re-encoded); the audio is decoded, resampled and
// encoded to AAC. The result is as long as the shorter of the two: music shorter than the video
// cuts the video where the music ends (at the last picture that needs no later one); music
// longer than the video is cut at the video's end and fades out over its last second. Damaged
// audio packets are left out and a damaged tail ends the music, as players do. With the sound
// off the result has no audio stream at all and keeps the whole video. The result is written under a temporary name beside the output and renamed
// when complete; on any failure nothing is left at the output path and the input files are
// never touched.
//
// Progress is whole percentages 0 … 100, strictly increasing, starting with 0; 100 comes only
// after the output file is in place, so 100 means success.
#include "desktop/media/MediaResult.h"

#include <atomic>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace kinora::desktop {

struct EncodedSound;

struct MergeRequest {
    std::string videoPath;
    std::string audioPath;   // not read when soundOff
    std::string outputPath;  // must differ from videoPath
    bool soundOff = false;
    int audioBitRateKbps = 128;
    // The music encoded ahead (AudioVideoMerger::EncodeSound), waited for when the merge needs
    // it; used where the merge would encode exactly that, else the merge encodes its own.
    std::shared_future<std::shared_ptr<const EncodedSound>> encoded;
};

class AudioVideoMerger {
public:
    using ProgressFn = std::function<void(int percent)>;
    using DoneFn = std::function<void(const MediaResult& result)>;

    AudioVideoMerger() = default;

    // The whole of the music at `audioPath` encoded as a merge with a video longer than the music
    // encodes it (the common case: the recording runs a little past the music), so that a merge
    // can start before the recording ends its audio work. Null when the file has no stated
    // length or cannot be encoded (the merge then reports the problem itself). Any thread.
    static std::shared_ptr<const EncodedSound> EncodeSound(const std::string& audioPath, int audioBitRateKbps,
                                                           const std::atomic<bool>* cancel = nullptr);
    ~AudioVideoMerger();  // cancels a merge still running and waits for it to stop
    AudioVideoMerger(const AudioVideoMerger&) = delete;
    AudioVideoMerger& operator=(const AudioVideoMerger&) = delete;

    // Runs the merge on the calling thread. onProgress may be empty. cancel, when given and set,
    // stops the merge at the next packet (reported as a failure).
    static MediaResult Run(const MergeRequest& request, const ProgressFn& onProgress,
                           const std::atomic<bool>* cancel = nullptr);

    // Starts the merge on a worker thread. onProgress and onDone are called on that worker
    // thread (onDone last, once); a caller on the main thread either passes callbacks that queue
    // for it, or polls Progress() and Result(). Returns false when a merge is already running.
    bool Start(MergeRequest request, ProgressFn onProgress = {}, DoneFn onDone = {});

    bool Running() const;
    int Progress() const;                       // latest percentage, -1 before the first
    std::optional<MediaResult> Result() const;  // set once the merge has ended
    MediaResult Wait();                         // blocks until the merge has ended
    void Cancel();

private:
    std::thread worker_;
    std::atomic<bool> cancel_{false};
    std::atomic<bool> running_{false};
    std::atomic<int> progress_{-1};
    mutable std::mutex resultMutex_;
    std::optional<MediaResult> result_;
};

}  // namespace kinora::desktop
