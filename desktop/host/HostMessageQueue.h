#pragma once
// Answers of the desktop host waiting for the main thread. Worker threads (the encoder's
// finish, the merge) push; the main thread takes them all at once between frames and hands
// them on, in the order they were pushed. Thread-safe.
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace kinora::desktop {

struct HostMessage {
    enum class Kind {
        Message,  // a message for a scene object: receiver, method, argument
        Failure,  // a failed background job: `argument` is the reason, shown to the user
    };
    Kind kind = Kind::Message;
    std::string receiver;
    std::string method;
    std::string argument;
};

class HostMessageQueue {
public:
    void Push(HostMessage message);
    // Everything pushed so far, oldest first; the queue is empty afterwards.
    std::vector<HostMessage> TakeAll();
    bool Empty() const;
    // Blocks until something was pushed, `done()` holds (checked under the queue's lock at
    // each push and Wake) or the time is up; true when something waits.
    bool WaitUntilNotEmpty(std::chrono::steady_clock::duration timeout, const std::function<bool()>& done) const;
    // Wakes the waiters to check `done()` again; call after changing what it reads.
    void Wake() const;

private:
    mutable std::mutex mutex_;
    mutable std::condition_variable pushed_;
    std::vector<HostMessage> pending_;
};

}  // namespace kinora::desktop
