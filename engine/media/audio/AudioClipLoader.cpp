/*
 * Turns addresses into file paths and decodes them one at a time on a single worker thread. Load
 * queues a request that caller and worker share by shared_ptr, so it stays valid whichever lets go
 * first; the worker takes it from the front, decodes it and publishes the outcome through Finish.
 * The queue is guarded by the loader's mutex, while each request has its own for waiting.
 * Destruction stops the worker before failing what is still queued.
 */
#include "engine/media/audio/AudioClipLoader.h"

#include <atomic>
#include <chrono>
#include <utility>

#include "engine/log/Log.h"
#include "engine/media/audio/AudioDecoder.h"

namespace kn {
namespace {

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::atomic<bool> waitForLoads{false};
// Only a guard against a worker that never answers: an offline load is waited for whatever
// it takes on a busy machine, far longer than any file we accept takes to decode.
constexpr double kLoadWaitSeconds = 120.0;

// Folds only `text` to lower case, so `prefix` must already be lower case.
bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i) {
        char c = text[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != prefix[i]) return false;
    }
    return true;
}

}  // namespace

AudioClipRequest::AudioClipRequest(std::string address, std::string path)
    : address_(std::move(address)), path_(std::move(path)) {}

// Returns a reference, so the unfinished case needs a static empty string; error_ may be being
// written by the worker until then.
const std::string& AudioClipRequest::Error() const {
    static const std::string none;
    return IsDone() ? error_ : none;
}

// The results are stored before done_ is released, so a reader that sees IsDone sees them
// complete. Setting done_ under waitMutex_ keeps a waiter from missing the notification between
// its check and its sleep.
void AudioClipRequest::Finish(std::shared_ptr<const AudioClip> clip, std::string error) {
    clip_ = std::move(clip);
    error_ = std::move(error);
    {
        std::lock_guard<std::mutex> lock(waitMutex_);
        done_.store(true, std::memory_order_release);
    }
    finished_.notify_all();
}

bool AudioClipRequest::Wait(double seconds) const {
    std::unique_lock<std::mutex> lock(waitMutex_);
    return finished_.wait_for(lock, std::chrono::duration<double>(seconds), [this] { return IsDone(); });
}

void AudioClipLoader::SetWaitForLoads(bool wait) { waitForLoads.store(wait); }
bool AudioClipLoader::WaitsForLoads() { return waitForLoads.load(); }

std::string AudioClipLoader::PathFromAddress(std::string_view address) {
    size_t colon = address.find("://");
    if (colon == std::string_view::npos) return std::string(address);
    if (!StartsWithNoCase(address, "file://")) return {};
    std::string_view rest = address.substr(7);
    // "file://localhost/x" names the local file "/x"; any other host is not ours to read.
    if (!rest.empty() && rest.front() != '/') {
        // For "localhost/x" the slash is at 9 and the rest becomes "/x".
        size_t slash = rest.find('/');
        if (slash == std::string_view::npos || !StartsWithNoCase(rest, "localhost/")) return {};
        rest = rest.substr(slash);
    }
    std::string path;
    path.reserve(rest.size());
    for (size_t i = 0; i < rest.size(); ++i) {
        if (rest[i] != '%') {
            path.push_back(rest[i]);
            continue;
        }
        // An escape cut short by the end of the text counts as malformed. "%20" gives 2 * 16 + 0 =
        // 32, a space.
        int hi = i + 1 < rest.size() ? HexValue(rest[i + 1]) : -1;
        int lo = i + 2 < rest.size() ? HexValue(rest[i + 2]) : -1;
        if (hi < 0 || lo < 0) return {};
        path.push_back(static_cast<char>(hi * 16 + lo));
        i += 2;
    }
    return path;
}

std::shared_ptr<AudioClipRequest> AudioClipLoader::Load(std::string_view address) {
    std::string path = PathFromAddress(address);
    auto request = std::make_shared<AudioClipRequest>(std::string(address), path);
    if (path.empty()) {
        request->Finish(nullptr, "audio: cannot load \"" + std::string(address) +
                                     "\": not a local file path or file:// address");
        return request;
    }
    {
        std::lock_guard<std::mutex> lock(mutex_);
        queue_.push_back(request);
        // Checked under the lock, so concurrent first loads start only one thread.
        if (!worker_.joinable()) worker_ = std::thread([this] { WorkerLoop(); });
    }
    wake_.notify_one();
    // Waits after mutex_ is released, since the worker needs it to take the request. On a time-out
    // the request is returned unfinished and may still complete later.
    if (waitForLoads.load() && !request->Wait(kLoadWaitSeconds))
        Log::Error("audio: \"" + std::string(address) + "\" still loading after " +
                   std::to_string(static_cast<int>(kLoadWaitSeconds)) + " s");
    return request;
}

void AudioClipLoader::WorkerLoop() {
    for (;;) {
        std::shared_ptr<AudioClipRequest> request;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            wake_.wait(lock, [this] { return stopping_.load() || !queue_.empty(); });
            // Stopping wins over a non-empty queue; the destructor fails the requests left there.
            if (stopping_.load()) return;
            request = std::move(queue_.front());
            queue_.pop_front();
        }
        // Decoded without the lock, so Load can keep queueing meanwhile. The decoder polls
        // stopping_, which lets the destructor cut a long decode short.
        AudioDecodeResult result = AudioDecoder::DecodeFile(request->Path(), &stopping_);
        request->Finish(std::move(result.clip), std::move(result.error));
    }
}

AudioClipLoader::~AudioClipLoader() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_.store(true);
    }
    wake_.notify_all();
    // Once joined, the worker can no longer touch queue_, so the loop below needs no lock.
    if (worker_.joinable()) worker_.join();
    for (auto& request : queue_) {
        request->Finish(nullptr, "audio: cannot load \"" + request->Address() + "\": cancelled");
    }
}

}  // namespace kn
