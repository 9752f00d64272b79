#pragma once
// The no-argument notification raised whenever the front slideshow picture was replaced. A
// multicast event: every subscriber is called, in the order they subscribed. Subscribing and
// unsubscribing replace the subscriber list as a whole, so a subscriber may unsubscribe (or
// subscribe another) while it is being called: the running raise keeps the list it started with.
// Main thread.
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace kinora {

class ThemeImagesChanged {
public:
    using Handler = std::function<void()>;
    using Token = uint64_t;  // 0 is never handed out

    Token Subscribe(Handler handler);
    void Unsubscribe(Token token);
    bool HasSubscribers() const { return subscribers_ && !subscribers_->empty(); }
    void Raise() const;
    void Clear() { subscribers_.reset(); }

private:
    using List = std::vector<std::pair<Token, Handler>>;
    std::shared_ptr<const List> subscribers_;
    Token next_ = 1;
};

}  // namespace kinora
