// `kinora preview` as a user runs it, in a window on an X server of the test's own (Xvfb): the
// editing screen shows, a tool button takes a click, Escape is the back key, the pickers and
// the text screen answer, a save writes its video next to the theme, and the window's close
// button ends it with exit status 0.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tests/desktop/app/VerbTestSupport.h"
#include "tests/desktop/preview/XDisplay.h"

namespace kinora::desktop::test {
namespace {

using Clock = std::chrono::steady_clock;

// Generous: a sanitizer build on two busy cores starts the system slowly.
constexpr double kStartSeconds = 120.0;
constexpr double kStepSeconds = 30.0;

// The preview as a child process, its output read line by line as it comes.
class Preview {
public:
    Preview(const std::string& display, const std::vector<std::string>& args) {
        int fds[2];
        if (pipe(fds) != 0) return;
        pid_ = fork();
        if (pid_ == 0) {
            dup2(fds[1], 1);
            dup2(fds[1], 2);
            close(fds[0]);
            close(fds[1]);
            const int devnull = open("/dev/null", O_RDONLY);
            dup2(devnull, 0);  // no terminal: the text screen answers at once
            setenv("DISPLAY", display.c_str(), 1);
            setenv("SDL_AUDIODRIVER", "dummy", 1);  // no sound card in CI; the preview is silent
            std::vector<char*> argv;
            argv.push_back(const_cast<char*>(KINORA_EXECUTABLE));
            argv.push_back(const_cast<char*>("preview"));
            for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
            argv.push_back(nullptr);
            execv(KINORA_EXECUTABLE, argv.data());
            _exit(127);
        }
        close(fds[1]);
        out_ = fds[0];
    }
    ~Preview() {
        if (pid_ > 0 && !exited_) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        if (out_ >= 0) close(out_);
    }

    // The first line from now on that holds `text`, waiting up to `seconds`; none if the output
    // ended or the time ran out.
    std::optional<std::string> WaitFor(const std::string& text, double seconds) {
        const auto deadline = Clock::now() + std::chrono::duration<double>(seconds);
        for (;;) {
            while (next_ < lines_.size()) {
                const std::string& line = lines_[next_++];
                if (line.find(text) != std::string::npos) return line;
            }
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
            if (left <= 0 || !ReadMore(static_cast<int>(left))) return std::nullopt;
        }
    }

    // Reads what comes within `seconds` (so the child never blocks on a full pipe).
    void Read(double seconds) { ReadMore(static_cast<int>(seconds * 1000.0)); }

    // A line seen so far that holds `text`, wherever it was.
    std::optional<std::string> Seen(const std::string& text) const {
        for (const std::string& line : lines_)
            if (line.find(text) != std::string::npos) return line;
        return std::nullopt;
    }

    // The exit status once the process ends within `seconds`; none otherwise.
    std::optional<int> WaitForExit(double seconds) {
        const auto deadline = Clock::now() + std::chrono::duration<double>(seconds);
        while (Clock::now() < deadline) {
            ReadMore(50);
            int status = 0;
            if (waitpid(pid_, &status, WNOHANG) == pid_) {
                exited_ = true;
                while (ReadMore(0)) {
                }
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            }
        }
        return std::nullopt;
    }

    std::string Output() const {
        std::string all;
        for (const std::string& line : lines_) all += line + "\n";
        return all + partial_;
    }

private:
    // False when the output has ended (or nothing came within `ms`).
    bool ReadMore(int ms) {
        if (out_ < 0) return false;
        pollfd p{out_, POLLIN, 0};
        if (poll(&p, 1, ms) <= 0) return false;
        char buffer[4096];
        const ssize_t n = read(out_, buffer, sizeof buffer);
        if (n <= 0) {
            close(out_);
            out_ = -1;
            return false;
        }
        partial_.append(buffer, static_cast<size_t>(n));
        for (size_t end; (end = partial_.find('\n')) != std::string::npos;) {
            lines_.push_back(partial_.substr(0, end));
            partial_.erase(0, end + 1);
        }
        return true;
    }

    pid_t pid_ = -1;
    int out_ = -1;
    bool exited_ = false;
    std::vector<std::string> lines_;
    size_t next_ = 0;
    std::string partial_;
};

// "control: PATH HANDLER at X,Y" → (X, Y).
bool ControlAt(const std::string& line, int& x, int& y) {
    const size_t at = line.rfind(" at ");
    return at != std::string::npos && std::sscanf(line.c_str() + at, " at %d,%d", &x, &y) == 2;
}

// Waits for a listing of the controls with some on the screen (none are while the loading
// overlay covers everything).
bool WaitForControls(Preview& preview) {
    for (int listings = 0; listings < 20; ++listings) {
        const std::optional<std::string> listed = preview.WaitFor("controls: ", kStepSeconds);
        int count = 0;
        if (!listed) return false;
        if (std::sscanf(listed->c_str(), "controls: %d", &count) == 1 && count > 0) return true;
    }
    return false;
}

int DistinctColours(const kn::Image& shot) {
    std::vector<uint32_t> seen;
    for (int y = 0; y < shot.height; y += 3)
        for (int x = 0; x < shot.width; x += 3) {
            const auto p = shot.Pixel(x, y);
            const uint32_t c = (uint32_t{p[0]} << 16) | (uint32_t{p[1]} << 8) | p[2];
            if (std::find(seen.begin(), seen.end(), c) == seen.end()) seen.push_back(c);
            if (seen.size() > 200) return 200;
        }
    return static_cast<int>(seen.size());
}

class PreviewWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        xvfb_ = VirtualDisplay::FindXvfb();
        if (xvfb_.empty()) GTEST_SKIP() << "Xvfb is not installed (Debian package xvfb; ./run setup installs it): "
                                           "the preview window cannot be tested here";
        display_ = std::make_unique<VirtualDisplay>(xvfb_, 720, 900);
        ASSERT_TRUE(display_->Running()) << display_->Error();
    }

    std::string xvfb_;
    std::unique_ptr<VirtualDisplay> display_;
    ThemeFolder folder_;
};

TEST_F(PreviewWindowTest, ShowsTheEditingScreenTakesClicksAndTheBackKeyAndClosesCleanly) {
    const std::string theme = folder_.Theme(folder_.Simple(2, folder_.Music("m.wav", 3.0)));
    const std::string given = folder_.Picture("given.png", "0x336699");
    const std::string givenMusic = folder_.Music("given.wav", 2.0);
    Preview preview(display_->Name(), {theme, "--trace", "--height", "640", "--images", given, "--music", givenMusic});

    ASSERT_TRUE(preview.WaitFor("theme: loaded", kStartSeconds)) << preview.Output();
    ASSERT_TRUE(WaitForControls(preview)) << preview.Output();
    const std::optional<std::string> frameTool = preview.Seen("OnFrameButton at ");
    ASSERT_TRUE(frameTool) << preview.Output();
    int frameX = 0, frameY = 0;
    ASSERT_TRUE(ControlAt(*frameTool, frameX, frameY)) << *frameTool;

    const unsigned long window = display_->WaitForWindow("Kinora", kStepSeconds);
    ASSERT_NE(window, 0u) << preview.Output();
    int width = 0, height = 0;
    ASSERT_TRUE(display_->WindowSize(window, width, height));
    EXPECT_EQ(height, 640);
    EXPECT_EQ(width, 360);  // the phone's 9:16
    ASSERT_GT(frameX, 0);
    ASSERT_LT(frameX, width);
    ASSERT_GT(frameY, 0);
    ASSERT_LT(frameY, height);

    // What the window shows: a picture, not an empty window, with the toolbar's icon drawn
    // where the frame tool is.
    const kn::Image shot = display_->Screenshot(window);
    ASSERT_FALSE(shot.Empty());
    EXPECT_GT(DistinctColours(shot), 30);
    int lo = 255, hi = 0;
    for (int y = frameY - 12; y <= frameY + 12; ++y)
        for (int x = frameX - 12; x <= frameX + 12; ++x) {
            const auto p = shot.Pixel(x, y);
            const int luma = (p[0] * 3 + p[1] * 6 + p[2]) / 10;
            lo = std::min(lo, luma);
            hi = std::max(hi, luma);
        }
    EXPECT_GT(hi - lo, 80) << "no icon around the frame tool at " << frameX << "," << frameY;

    // A click on the frame tool opens its panel.
    ASSERT_TRUE(display_->Click(window, frameX, frameY));
    EXPECT_TRUE(preview.WaitFor("touch: down", kStepSeconds)) << preview.Output();
    EXPECT_TRUE(preview.WaitFor("panel: FrameSelectionUI open", kStepSeconds)) << preview.Output();

    // The gallery: the image picker answers with the picture given on the command line.
    const std::optional<std::string> gallery = preview.Seen("OnImageSelection at ");
    if (gallery) {
        int gx = 0, gy = 0;
        ASSERT_TRUE(ControlAt(*gallery, gx, gy));
        ASSERT_TRUE(display_->Click(window, gx, gy));
        EXPECT_TRUE(preview.WaitFor("\"method\":\"selectImages\"", kStepSeconds)) << preview.Output();
        const std::optional<std::string> answer = preview.WaitFor("send: OnImageSelectionDone", kStepSeconds);
        ASSERT_TRUE(answer) << preview.Output();
        EXPECT_NE(answer->find("given.png"), std::string::npos) << *answer;
        // The pictures load under the overlay; the toolbar takes taps again once it is gone.
        ASSERT_TRUE(WaitForControls(preview)) << preview.Output();
    } else {
        ADD_FAILURE() << "no gallery button on the screen:\n" << preview.Output();
    }

    // The music picker gives the music named on the command line; the text screen, with no
    // terminal to type in, hands the texts back as they were.
    auto clickControl = [&](const std::string& handler) {
        const std::optional<std::string> line = preview.Seen(" " + handler + " at ");
        int x = 0, y = 0;
        return line && ControlAt(*line, x, y) && display_->Click(window, x, y);
    };
    ASSERT_TRUE(clickControl("OnAudioSelection")) << preview.Output();
    const std::optional<std::string> music = preview.WaitFor("send: OnAudioSelectionDone", kStepSeconds);
    ASSERT_TRUE(music) << preview.Output();
    EXPECT_NE(music->find("given.wav"), std::string::npos) << *music;
    ASSERT_TRUE(clickControl("OnTextSelection")) << preview.Output();
    EXPECT_TRUE(preview.WaitFor("\"method\":\"navigateToTextScreen\"", kStepSeconds)) << preview.Output();
    EXPECT_TRUE(preview.WaitFor("send: OnTextChangeData", kStepSeconds)) << preview.Output();

    // Escape is the device's back key: the exit view opens over the editing screen.
    ASSERT_TRUE(display_->PressEscape(window));
    EXPECT_TRUE(preview.WaitFor("views: ViewAnimation > ViewExit", kStepSeconds)) << preview.Output();

    // Dragged wider, the window goes back to the phone's proportions, led by the width.
    ASSERT_TRUE(display_->Resize(window, 450, 640));
    const auto resizeDeadline = Clock::now() + std::chrono::seconds(static_cast<int>(kStepSeconds));
    do {
        ASSERT_TRUE(display_->WindowSize(window, width, height));
        if (width == 450 && height == 800) break;
        preview.Read(0.05);  // the trace goes on while the window settles
    } while (Clock::now() < resizeDeadline);
    EXPECT_EQ(width, 450);
    EXPECT_EQ(height, 800);

    // The window's close button.
    ASSERT_TRUE(display_->RequestClose(window));
    const std::optional<int> status = preview.WaitForExit(kStepSeconds);
    ASSERT_TRUE(status) << "still running after the close request:\n" << preview.Output();
    EXPECT_EQ(*status, 0) << preview.Output();
}

// Untraced, the window shows each frame while the next one is drawn: the screen still reaches
// it, keeps changing as the slideshow plays, and the frame times are counted.
TEST_F(PreviewWindowTest, UntracedTheWindowShowsTheScreenAFrameBehindAsItPlays) {
    const std::string theme = folder_.Theme(folder_.Simple(2, folder_.Music("m.wav", 3.0)));
    Preview preview(display_->Name(), {theme, "--height", "640", "--fps"});
    const unsigned long window = display_->WaitForWindow("Kinora", kStartSeconds);
    ASSERT_NE(window, 0u) << preview.Output();
    kn::Image first;
    const auto deadline = Clock::now() + std::chrono::seconds(static_cast<int>(kStartSeconds));
    while (Clock::now() < deadline) {
        first = display_->Screenshot(window);
        if (!first.Empty() && DistinctColours(first) > 30) break;
        preview.Read(0.1);
    }
    ASSERT_GT(DistinctColours(first), 30) << "the window never showed the screen\n" << preview.Output();
    bool changed = false;
    const auto playing = Clock::now() + std::chrono::seconds(static_cast<int>(kStepSeconds));
    while (!changed && Clock::now() < playing) {
        preview.Read(0.1);
        const kn::Image later = display_->Screenshot(window);
        changed = !later.Empty() && later.pixels != first.pixels;
    }
    EXPECT_TRUE(changed) << "the window kept showing one picture\n" << preview.Output();
    ASSERT_TRUE(display_->RequestClose(window));
    const std::optional<int> status = preview.WaitForExit(kStepSeconds);
    ASSERT_TRUE(status) << "still running after the close request:\n" << preview.Output();
    EXPECT_EQ(*status, 0) << preview.Output();
    int frames = 0;
    const std::optional<std::string> summary = preview.Seen("frame times: ");
    ASSERT_TRUE(summary) << preview.Output();
    EXPECT_EQ(std::sscanf(summary->c_str(), "frame times: %d frames", &frames), 1) << *summary;
    EXPECT_GT(frames, 1) << *summary;
}

TEST_F(PreviewWindowTest, ASaveWritesAVideoNextToTheThemeUnderAFreeNameWhileTheOverlayShowsProgress) {
    const std::string theme = folder_.Theme(folder_.Simple(2, folder_.Music("m.wav", 1.0)), "party.json");
    std::ofstream(folder_.File("party.mp4")) << "an earlier save";
    Preview preview(display_->Name(), {theme, "--trace", "--height", "640"});
    ASSERT_TRUE(preview.WaitFor("theme: loaded", kStartSeconds)) << preview.Output();
    ASSERT_TRUE(WaitForControls(preview)) << preview.Output();
    const unsigned long window = display_->WaitForWindow("Kinora", kStepSeconds);
    ASSERT_NE(window, 0u);

    // Clicks a control where the latest listing puts it.
    auto click = [&](const std::string& handler) {
        const std::optional<std::string> line = preview.Seen(" " + handler + " at ");
        int x = 0, y = 0;
        if (!line || !ControlAt(*line, x, y)) return false;
        return display_->Click(window, x, y);
    };
    ASSERT_TRUE(click("OnSaveButton")) << preview.Output();
    ASSERT_TRUE(preview.WaitFor("views: ViewAnimation > ViewQuality", kStepSeconds)) << preview.Output();
    ASSERT_TRUE(WaitForControls(preview)) << preview.Output();
    ASSERT_TRUE(click("SetLow")) << preview.Output();
    ASSERT_TRUE(preview.WaitFor("\"method\":\"selectedResolution\"", kStepSeconds)) << preview.Output();
    ASSERT_TRUE(click("SaveVideo")) << preview.Output();

    // The overlay counts the save; the video goes next to the theme, under the first free name.
    EXPECT_TRUE(preview.WaitFor(" %", kStepSeconds)) << preview.Output();
    const std::string saved = folder_.File("party-2.mp4");
    ASSERT_TRUE(preview.WaitFor("saved: " + saved, kStartSeconds)) << preview.Output();
    const nlohmann::json probe = Probe(saved);
    const nlohmann::json video = StreamOf(probe, "video");
    ASSERT_FALSE(video.is_null()) << probe.dump();
    EXPECT_EQ(video["width"], 360);
    EXPECT_EQ(video["height"], 640);
    EXPECT_FALSE(StreamOf(probe, "audio").is_null()) << probe.dump();
    const std::vector<uint8_t> earlier = ReadBytes(folder_.File("party.mp4"));
    EXPECT_EQ(std::string(earlier.begin(), earlier.end()), "an earlier save");

    ASSERT_TRUE(display_->RequestClose(window));
    const std::optional<int> status = preview.WaitForExit(kStepSeconds);
    ASSERT_TRUE(status) << preview.Output();
    EXPECT_EQ(*status, 0) << preview.Output();
}

// What the verb refuses before any window opens, and a machine without a display.
TEST(PreviewCommandTest, RefusesWhatItCannotShowWithTheReason) {
    ThemeFolder folder;
    const std::string theme = folder.Theme(folder.Simple(1, folder.Music("m.wav", 1.0)));
    struct Case {
        std::string args;
        int status;
        std::string says;
    };
    const Case cases[] = {
        {Quote(folder.File("missing.json")), 1, "no such file"},
        {Quote(theme) + " --images " + Quote(folder.File("p0.png")) + "," + Quote(folder.File("gone.png")), 2,
         "--images " + folder.File("gone.png") + ": no such file"},
        {Quote(theme) + " --music " + Quote(folder.File("gone.mp3")), 2, "--music"},
        {Quote(theme) + " --height 10", 2, "--height"},
    };
    for (const Case& c : cases) {
        const CommandResult r = Kinora("preview " + c.args);
        EXPECT_EQ(r.exitCode, c.status) << c.args << "\n" << r.output;
        EXPECT_NE(r.output.find(c.says), std::string::npos) << c.args << "\n" << r.output;
    }
    // No display: refused, rather than playing in a window nobody can see.
    const CommandResult r = RunCommand("env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER " +
                                           Quote(KINORA_EXECUTABLE) + " preview " + Quote(theme),
                                       true);
    EXPECT_EQ(r.exitCode, 1) << r.output;
    EXPECT_NE(r.output.find("no display"), std::string::npos) << r.output;
}

}  // namespace
}  // namespace kinora::desktop::test
