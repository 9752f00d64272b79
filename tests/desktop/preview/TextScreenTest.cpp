/*
 * Drives a TextScreen the way a person at a terminal would: a pipe stands in for the keyboard, a
 * string stream collects what is shown, and the answer comes back as JSON. Each test opens the
 * screen on the same three texts, types or ends the input, then polls for the answer. The pipe is
 * declared before the screen, so it is destroyed after it and its descriptors stay open while the
 * screen shuts down.
 */
#include "desktop/preview/TextScreen.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <optional>
#include <sstream>
#include <string>

#include "system/host/TextData.h"

namespace kinora::desktop {
namespace {

// The typed side of the text screen: a pipe the test writes lines into.
struct Keyboard {
    // Read end first, write end second; -1 in the second slot means the write end is already
    // closed.
    int fds[2] = {-1, -1};
    Keyboard() { EXPECT_EQ(pipe(fds), 0); }
    ~Keyboard() {
        if (fds[1] >= 0) close(fds[1]);
        close(fds[0]);
    }
    void Type(const std::string& text) { EXPECT_EQ(write(fds[1], text.data(), text.size()), static_cast<ssize_t>(text.size())); }
    void End() {
        // Closing the only write end makes the reader see end of input once the buffered bytes are
        // used up.
        close(fds[1]);
        // Keeps the destructor from closing the same descriptor number twice.
        fds[1] = -1;
    }
};

TextData Texts() {
    TextData t;
    t.equalizerText = "Enter Text";
    ImageList a, b;
    a.text = "First";
    b.text = "Second";
    t.imageList = std::vector<ImageList>{a, b};
    return t;
}

// The answer, waiting for the worker (it reads as soon as the lines are there).
std::optional<TextData> Answer(TextScreen& screen) {
    // 2000 tries of 1 ms give the worker at least two seconds before the wait ends with no answer.
    for (int i = 0; i < 2000; ++i) {
        if (std::optional<std::string> json = screen.TakeAnswer()) return TextData::FromJson(*json);
        usleep(1000);
    }
    return std::nullopt;
}

TEST(TextScreenTest, TypedLinesReplaceTheTextsEnterKeepsOneAndALoneDashEmptiesOne) {
    Keyboard keys;
    std::ostringstream shown;
    TextScreen screen(shown, keys.fds[0]);
    std::string why;
    ASSERT_TRUE(screen.Open(Texts().ToJson(), why)) << why;
    EXPECT_TRUE(screen.IsOpen());
    // Three lines for three texts, in order: the first replaces "Enter Text", the empty one leaves
    // "First", the dash turns "Second" into an empty string.
    keys.Type("Happy birthday\n\n-\n");
    const std::optional<TextData> answer = Answer(screen);
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->equalizerText, "Happy birthday");
    EXPECT_EQ((*answer->imageList)[0].text, "First");
    EXPECT_EQ((*answer->imageList)[1].text, "");
    EXPECT_FALSE(screen.IsOpen());
    EXPECT_FALSE(screen.TakeAnswer().has_value());  // answered once
    EXPECT_NE(shown.str().find("equalizer text [Enter Text]"), std::string::npos) << shown.str();
}

TEST(TextScreenTest, InputThatEndsKeepsTheRestAsItWas) {
    Keyboard keys;
    std::ostringstream shown;
    TextScreen screen(shown, keys.fds[0]);
    std::string why;
    ASSERT_TRUE(screen.Open(Texts().ToJson(), why));
    keys.Type("Only this");  // no newline, then the input ends
    keys.End();
    const std::optional<TextData> answer = Answer(screen);
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->equalizerText, "Only this");
    EXPECT_EQ((*answer->imageList)[0].text, "First");
    EXPECT_EQ((*answer->imageList)[1].text, "Second");
}

TEST(TextScreenTest, UnreadableTextsAndASecondOpenAreRefused) {
    Keyboard keys;
    std::ostringstream shown;
    TextScreen screen(shown, keys.fds[0]);
    std::string why;
    // The array is cut off, so opening fails with a reason and leaves the screen closed; the next
    // Open can still succeed.
    EXPECT_FALSE(screen.Open("[1, 2", why));
    EXPECT_FALSE(why.empty());
    ASSERT_TRUE(screen.Open(Texts().ToJson(), why));
    EXPECT_FALSE(screen.Open(Texts().ToJson(), why));
    EXPECT_NE(why.find("already open"), std::string::npos);
    // The destructor stops a worker that still waits for typing.
}

}  // namespace
}  // namespace kinora::desktop
