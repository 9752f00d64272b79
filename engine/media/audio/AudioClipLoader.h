#pragma once
// Loads audio clips without blocking the frame loop: Load() queues the file for a worker
// thread and returns a request that the caller polls once per frame (IsDone, then Clip or
// Error). Requests finish in the order they were made. The loader's worker is started on the
// first Load and joined by the destructor; requests still queued then fail as "cancelled".
//
// The live window never waits for a load (the music starts a frame or more later); offline runs
// on the fixed-step clock call SetWaitForLoads(true), so every Load returns a finished request
// and the music starts on the same frame at every run, however busy the machine is.
#include <atomic>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

#include "engine/media/audio/AudioClip.h"

namespace kn {

// Shared between the caller (main thread) and the worker; the result fields are written once
// by the worker before `IsDone` turns true and only read after it did.
class AudioClipRequest {
public:
    explicit AudioClipRequest(std::string address, std::string path);

    bool IsDone() const { return done_.load(std::memory_order_acquire); }
    // Blocks until done, at most `seconds`; false on time-out. Any thread.
    bool Wait(double seconds) const;
    bool Succeeded() const { return IsDone() && clip_ != nullptr; }
    // Empty until done, and on failure.
    std::shared_ptr<const AudioClip> Clip() const { return IsDone() ? clip_ : nullptr; }
    // Empty until done, and on success; names the file and the cause.
    const std::string& Error() const;
    const std::string& Address() const { return address_; }  // as given to Load
    const std::string& Path() const { return path_; }        // the file actually read

private:
    friend class AudioClipLoader;
    void Finish(std::shared_ptr<const AudioClip> clip, std::string error);

    std::string address_;
    std::string path_;
    std::shared_ptr<const AudioClip> clip_;
    std::string error_;
    std::atomic<bool> done_{false};
    mutable std::mutex waitMutex_;
    mutable std::condition_variable finished_;
};

class AudioClipLoader {
public:
    AudioClipLoader() = default;
    ~AudioClipLoader();
    AudioClipLoader(const AudioClipLoader&) = delete;
    AudioClipLoader& operator=(const AudioClipLoader&) = delete;

    // `address` is a plain path or a "file://" address (scheme stripped, percent-escapes
    // decoded). Any other scheme fails the request at once (it is done on return).
    std::shared_ptr<AudioClipRequest> Load(std::string_view address);

    // Path of a "file://" address, or the text unchanged when it has no scheme; empty when the
    // scheme is not "file" or an escape is malformed. "file:///a%20b.mp3" → "/a b.mp3".
    static std::string PathFromAddress(std::string_view address);

    // For every loader: Load waits for the worker to finish the request (see the top).
    static void SetWaitForLoads(bool wait);
    static bool WaitsForLoads();

private:
    void WorkerLoop();

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::shared_ptr<AudioClipRequest>> queue_;
    std::atomic<bool> stopping_{false};
    std::thread worker_;
};

}  // namespace kn
