#pragma once
// The host's text screen, on the desktop: the system's texts are shown in the terminal one by
// one and the user types new ones there while the window goes on playing. Enter keeps a text,
// a lone "-" empties it. When the input ends (no terminal, a closed pipe) the texts not yet
// typed stay as they were, so without a terminal the screen answers at once, unchanged. The
// edited text set goes back to the system as the host's answer.
//
// Thread: Open and TakeAnswer on the main thread; the typing is read on a worker, which the
// destructor stops.
#include <atomic>
#include <mutex>
#include <optional>
#include <ostream>
#include <string>
#include <thread>

#include "system/host/TextData.h"

namespace kinora::desktop {

class TextScreen {
public:
    // `input`: the file descriptor typed lines come from (normally 0).
    TextScreen(std::ostream& out, int input);
    ~TextScreen();
    TextScreen(const TextScreen&) = delete;
    TextScreen& operator=(const TextScreen&) = delete;

    // Shows the text set (the JSON the system sent). False, with the reason, when it cannot be
    // read or the screen is already open.
    bool Open(const std::string& textSet, std::string& why);
    bool IsOpen() const { return open_; }
    // The edited text set once the user is done (once), else nothing.
    std::optional<std::string> TakeAnswer();

private:
    void Edit(TextData texts);
    // 1: a line was read, 0: the input ended, -1: asked to stop.
    int ReadLine(std::string& line);

    std::ostream& out_;
    int input_;
    std::thread worker_;
    std::atomic<bool> stop_{false};
    bool open_ = false;
    std::mutex mutex_;
    std::optional<std::string> answer_;
    std::string pending_;  // bytes read past the last full line
};

}  // namespace kinora::desktop
