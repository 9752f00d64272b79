#include "engine/media/image/ImageDecodeQueue.h"

#include "engine/media/image/PictureStash.h"

#include <sched.h>

#include <algorithm>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

// Under a sanitizer the program's memory comes from the sanitizer's own allocator: glibc's
// arenas hold nothing to hand back, and their first use from several workers at once races
// inside glibc's set-up (its arena counts go wrong and a thread's exit aborts).
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define KN_SANITIZED_ALLOCATOR 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
#define KN_SANITIZED_ALLOCATOR 1
#endif
#endif
#ifndef KN_SANITIZED_ALLOCATOR
#define KN_SANITIZED_ALLOCATOR 0
#endif

namespace kn {
namespace {
int UsableCores() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0) return CPU_COUNT(&set);
    return std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
}
}  // namespace

ImageDecodeQueue::ImageDecodeQueue(int workers) {
    const int n = workers > 0 ? workers : std::clamp(UsableCores(), 1, 4);
    for (int i = 0; i < n; ++i) workers_.emplace_back([this] { Work(); });
}

ImageDecodeQueue::~ImageDecodeQueue() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    added_.notify_all();
    for (std::thread& t : workers_) t.join();
}

int ImageDecodeQueue::Add(std::string path, DecodeOptions options) {
    int ticket;
    {
        std::lock_guard lock(mutex_);
        auto job = std::make_unique<Job>();
        job->path = std::move(path);
        job->options = options;
        jobs_.push_back(std::move(job));
        ticket = static_cast<int>(jobs_.size()) - 1;
    }
    added_.notify_one();
    return ticket;
}

DecodeResult ImageDecodeQueue::Take(int ticket) {
    std::unique_lock lock(mutex_);
    if (ticket < 0 || ticket >= static_cast<int>(jobs_.size()) || jobs_[static_cast<size_t>(ticket)]->taken) {
        DecodeResult none;
        none.error = "image: no such decode ticket";
        return none;
    }
    Job& job = *jobs_[static_cast<size_t>(ticket)];
    finished_.wait(lock, [&] { return job.done; });
    job.taken = true;
    DecodeResult result = std::move(job.result);
    job.result = DecodeResult{};
    return result;
}

void ImageDecodeQueue::Work() {
    std::unique_lock lock(mutex_);
    for (;;) {
        added_.wait(lock, [&] { return stopping_ || nextToStart_ < jobs_.size(); });
        if (stopping_) return;
        Job& job = *jobs_[nextToStart_++];
        job.started = true;
        const std::string path = job.path;
        const DecodeOptions options = job.options;
        lock.unlock();
        std::optional<DecodeResult> early = PictureStash::Shared().Take(path, options);
        DecodeResult result = early ? std::move(*early) : ImageDecoder::DecodeFile(path, options);
#if defined(__GLIBC__) && !KN_SANITIZED_ALLOCATOR
        // A decode's file and full-scale buffers are freed into this worker's own arena, which
        // glibc keeps; handing them back now keeps them out of the rest of the run's memory.
        malloc_trim(0);
#endif
        lock.lock();
        job.result = std::move(result);
        job.done = true;
        finished_.notify_all();
    }
}

}  // namespace kn
