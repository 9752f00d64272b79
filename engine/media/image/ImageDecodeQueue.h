#pragma once
// Picture files decoded ahead on worker threads, so the frame loop only picks up results.
// Files are read and decoded in the order they were added, by up to `workers` threads at once;
// Take(ticket) hands over one result, waiting for it when it is not done yet. Destroying the
// queue drops what was not taken and waits for the files being decoded.
// Thread: Add, Take and destruction from one thread (the main thread); decoding on the workers.
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/media/image/ImageDecoder.h"

namespace kn {

class ImageDecodeQueue {
public:
    // workers 0: one per core the process may use, at most 4 (each holds a decoding picture).
    explicit ImageDecodeQueue(int workers = 0);
    ~ImageDecodeQueue();
    ImageDecodeQueue(const ImageDecodeQueue&) = delete;
    ImageDecodeQueue& operator=(const ImageDecodeQueue&) = delete;

    // A ticket for the file's result; decoding starts when a worker is free.
    int Add(std::string path, DecodeOptions options);
    // The result of that ticket (once: a second Take of it, or an unknown ticket, is an error
    // result). A file that cannot be read gives an error result like a bad picture does.
    DecodeResult Take(int ticket);

private:
    struct Job {
        std::string path;
        DecodeOptions options;
        bool started = false, done = false, taken = false;
        DecodeResult result;
    };
    void Work();

    std::mutex mutex_;
    std::condition_variable added_, finished_;
    std::vector<std::unique_ptr<Job>> jobs_;  // by ticket
    size_t nextToStart_ = 0;
    bool stopping_ = false;
    std::vector<std::thread> workers_;
};

}  // namespace kn
