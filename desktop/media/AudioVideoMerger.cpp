/*
 * Runs merge jobs either on the caller's thread or on one owned worker thread. Start clears the
 * previous outcome and launches the worker, which publishes progress through an atomic and the
 * result under a mutex, then clears the running flag before the final callback. Wait joins that
 * worker and reads what it stored.
 */
#include "desktop/media/AudioVideoMerger.h"

#include "desktop/media/MergeJob.h"

namespace kinora::desktop {

AudioVideoMerger::~AudioVideoMerger() {
    Cancel();
    // Destroying a joinable std::thread would terminate the program, and the worker uses this
    // object's members.
    if (worker_.joinable()) worker_.join();
}

MediaResult AudioVideoMerger::Run(const MergeRequest& request, const ProgressFn& onProgress,
                                  const std::atomic<bool>* cancel) {
    MergeJob job(request, onProgress, cancel);
    return job.Run();
}

std::shared_ptr<const EncodedSound> AudioVideoMerger::EncodeSound(const std::string& audioPath, int audioBitRateKbps,
                                                                   const std::atomic<bool>* cancel) {
    static const ProgressFn kNoProgress;
    MergeRequest request;
    request.audioPath = audioPath;
    request.audioBitRateKbps = audioBitRateKbps;
    MergeJob job(request, kNoProgress, cancel);
    return job.EncodeSoundOnly();
}

bool AudioVideoMerger::Start(MergeRequest request, ProgressFn onProgress, DoneFn onDone) {
    if (running_) return false;
    // A finished worker stays joinable until it is joined, and assigning a new thread over a
    // joinable one terminates the program.
    if (worker_.joinable()) worker_.join();
    {
        std::lock_guard lock(resultMutex_);
        result_.reset();
    }
    cancel_ = false;
    progress_ = -1;
    running_ = true;
    worker_ = std::thread([this, request = std::move(request), onProgress = std::move(onProgress),
                           onDone = std::move(onDone)] {
        MediaResult result = Run(
            request,
            [&](int percent) {
                progress_ = percent;
                if (onProgress) onProgress(percent);
            },
            &cancel_);
        {
            std::lock_guard lock(resultMutex_);
            result_ = result;
        }
        // The result is stored before the flag drops, so a poller that sees the flag drop finds
        // Result() set.
        running_ = false;
        if (onDone) onDone(result);
    });
    return true;
}

bool AudioVideoMerger::Running() const { return running_; }

int AudioVideoMerger::Progress() const { return progress_; }

std::optional<MediaResult> AudioVideoMerger::Result() const {
    std::lock_guard lock(resultMutex_);
    return result_;
}

MediaResult AudioVideoMerger::Wait() {
    if (worker_.joinable()) worker_.join();
    std::lock_guard lock(resultMutex_);
    return result_ ? *result_ : MediaResult::Failure("no merge was started");
}

void AudioVideoMerger::Cancel() { cancel_ = true; }

}  // namespace kinora::desktop
