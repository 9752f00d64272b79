/*
 * Edits a set of texts by question and answer on a worker thread. Open() parses the JSON on the
 * caller's thread and hands the result to Edit(), which asks for each text through ReadLine() and
 * leaves the new JSON in answer_ under mutex_. TakeAnswer() collects it and clears open_, and only
 * then can Open() start another round. open_ stays on the caller's thread; stop_ is the atomic
 * signal to the worker.
 */
#include "desktop/preview/TextScreen.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

#include "desktop/terminal/TerminalText.h"
#include "system/host/RecordError.h"

namespace kinora::desktop {
namespace {
// Bounds each wait for input, and so roughly how long the destructor waits for the worker to
// notice stop_.
constexpr int kPollMilliseconds = 100;

// The new value of a text from the typed line: Enter keeps it, a lone "-" empties it.
void Apply(const std::string& line, std::optional<std::string>& text) {
    if (line.empty()) return;
    text = line == "-" ? std::string() : line;
}
}  // namespace

TextScreen::TextScreen(std::ostream& out, int input) : out_(out), input_(input) {}

TextScreen::~TextScreen() {
    stop_ = true;
    if (worker_.joinable()) worker_.join();
}

bool TextScreen::Open(const std::string& textSet, std::string& why) {
    if (open_) {
        why = "the text screen is already open in the terminal";
        return false;
    }
    TextData texts;
    try {
        texts = TextData::FromJson(textSet);
    } catch (const RecordError& e) {
        why = std::string("the texts cannot be read: ") + e.what();
        return false;
    }
    // The previous round's thread is still joinable after its work is done, and assigning over a
    // joinable std::thread terminates the program. Its answer has been taken by now, so the wait
    // is short.
    if (worker_.joinable()) worker_.join();
    open_ = true;
    worker_ = std::thread([this, texts = std::move(texts)]() mutable { Edit(std::move(texts)); });
    return true;
}

std::optional<std::string> TextScreen::TakeAnswer() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!answer_) return std::nullopt;
    std::optional<std::string> answer = std::move(answer_);
    // Moving out of an optional leaves it engaged; without the reset the next call would return an
    // answer again.
    answer_.reset();
    open_ = false;
    return answer;
}

// Serves lines already in pending_ before touching the descriptor, so several lines arriving in
// one read answer several questions.
int TextScreen::ReadLine(std::string& line) {
    for (;;) {
        if (const size_t end = pending_.find('\n'); end != std::string::npos) {
            line = pending_.substr(0, end);
            if (!line.empty() && line.back() == '\r') line.pop_back();
            pending_.erase(0, end + 1);
            return 1;
        }
        if (stop_) return -1;
        pollfd p{input_, POLLIN, 0};
        const int ready = poll(&p, 1, kPollMilliseconds);
        if (ready < 0 && errno == EINTR) continue;
        if (ready == 0) continue;
        char buffer[512];
        const ssize_t n = ready < 0 ? -1 : read(input_, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        // End of input and a read error are treated alike: leftover bytes count as one last line,
        // and the next call reports the end.
        if (n <= 0) {
            if (pending_.empty()) return 0;
            line = std::move(pending_);  // the last line without its newline
            pending_.clear();
            return 1;
        }
        pending_.append(buffer, static_cast<size_t>(n));
    }
}

void TextScreen::Edit(TextData texts) {
    out_ << "text screen: type a new text and Enter (Enter alone keeps it, a lone '-' empties it)\n" << std::flush;
    bool ended = false;
    auto ask = [&](const std::string& label, std::optional<std::string>& text) {
        // After the first failed read the remaining texts are passed over without a prompt.
        if (ended) return;
        out_ << "  " << label << " [" << TerminalText(text.value_or("")) << "]: " << std::flush;
        std::string line;
        const int got = ReadLine(line);
        if (got <= 0) {
            ended = true;
            out_ << '\n';
            return;
        }
        Apply(line, text);
    };
    if (texts.equalizerText) ask("equalizer text", texts.equalizerText);
    if (texts.imageList)
        for (size_t i = 0; i < texts.imageList->size(); ++i) ask("caption " + std::to_string(i + 1), (*texts.imageList)[i].text);
    // When stopping, no answer is stored, since the object is being destroyed.
    if (stop_) return;
    out_ << (ended ? "text screen: input ended; the other texts stay as they were\n" : "text screen: done\n") << std::flush;
    std::lock_guard<std::mutex> lock(mutex_);
    answer_ = texts.ToJson();
}

}  // namespace kinora::desktop
