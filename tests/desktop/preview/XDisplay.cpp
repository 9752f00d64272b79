/*
 * Runs a private Xvfb as a child process and talks to it as an ordinary X client. The constructor
 * forks the server, reads the display number it picks from a pipe and connects; the destructor
 * disconnects first and then ends the child. In between, windows are found by walking the window
 * tree, read back as images, and driven with synthetic events. The window methods need the open
 * connection and report failure when there is none.
 */
#include "tests/desktop/preview/XDisplay.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

namespace kinora::desktop::test {
namespace {

// Xlib's default handler ends the process on a protocol error. A window can vanish between being
// listed and being queried, so errors are swallowed and the failed call's return value tells the
// caller instead.
int IgnoreXErrors(Display*, XErrorEvent*) { return 0; }

// Gives an empty string for a window without a name; the name Xlib allocates is copied and then
// freed here.
std::string TitleOf(Display* d, Window w) {
    char* name = nullptr;
    std::string title;
    if (XFetchName(d, w, &name) && name) {
        title = name;
        XFree(name);
    }
    return title;
}

// Depth-first search below a window, not counting that window itself. A match needs the title as a
// prefix and a viewable window; one that matches but is not yet mapped is searched through like
// the rest. Returns 0 for none, which also lets the loop stop at the first hit.
Window FindByTitle(Display* d, Window under, const std::string& title) {
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(d, under, &root, &parent, &children, &count)) return 0;
    Window found = 0;
    for (unsigned int i = 0; i < count && !found; ++i) {
        XWindowAttributes attributes{};
        if (TitleOf(d, children[i]).rfind(title, 0) == 0 && XGetWindowAttributes(d, children[i], &attributes) &&
            attributes.map_state == IsViewable)
            found = children[i];
        else
            found = FindByTitle(d, children[i], title);
    }
    if (children) XFree(children);
    return found;
}

}  // namespace

// Walks PATH by its colons and skips empty entries: "/a::/b" tries /a/Xvfb, then /b/Xvfb. The last
// entry has no colon after it, which is what ends the loop.
std::string VirtualDisplay::FindXvfb() {
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "/usr/bin:/bin";
    size_t start = 0;
    while (start <= dirs.size()) {
        const size_t end = dirs.find(':', start);
        std::string dir = dirs.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (!dir.empty()) {
            std::string candidate = dir + "/Xvfb";
            if (access(candidate.c_str(), X_OK) == 0) return candidate;
        }
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return {};
}

// A failure leaves display_ null and a reason in error_. The child may already be running by then;
// pid_ keeps it for the destructor to end.
VirtualDisplay::VirtualDisplay(const std::string& xvfb, int width, int height) {
    int fds[2];
    if (pipe(fds) != 0) {
        error_ = "no pipe";
        return;
    }
    const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
    pid_ = fork();
    if (pid_ == 0) {
        // The write end stays open across exec, because the server needs that descriptor number to
        // report on.
        close(fds[0]);
        const int devnull = open("/dev/null", O_RDWR);
        dup2(devnull, 1);
        dup2(devnull, 2);
        // Xvfb picks a free display number and writes it to the descriptor.
        const std::string fd = std::to_string(fds[1]);
        execl(xvfb.c_str(), "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(), "-nolisten", "tcp",
              "-noreset", static_cast<char*>(nullptr));
        // Reached only when exec fails; _exit skips the exit handlers and stream buffers copied
        // from the parent process.
        _exit(127);
    }
    // With the parent's copy closed, a child that dies early gives end of input at once instead of
    // a wait for the full 20 seconds.
    close(fds[1]);
    std::string number;
    pollfd p{fds[0], POLLIN, 0};
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < deadline) {
        // Waits in 100 ms slices so the deadline is checked again even when nothing arrives.
        if (poll(&p, 1, 100) <= 0) continue;
        char c = 0;
        const ssize_t n = read(fds[0], &c, 1);
        // The newline marks the number as complete: "3\n" gives "3" and the name ":3".
        if (n <= 0 || c == '\n') break;
        number += c;
    }
    close(fds[0]);
    if (number.empty()) {
        error_ = "Xvfb gave no display number";
        return;
    }
    name_ = ":" + number;
    // Applies to the whole process, not just this connection.
    XSetErrorHandler(IgnoreXErrors);
    display_ = XOpenDisplay(name_.c_str());
    if (!display_) error_ = "cannot open the display " + name_;
}

VirtualDisplay::~VirtualDisplay() {
    if (display_) XCloseDisplay(display_);
    if (pid_ > 0) {
        // Xvfb now and then loses a SIGTERM that comes while it is still settling after the last
        // client left, and then waits for clients for ever: ask again every half second, and
        // end it for good after five.
        int status = 0;
        for (int tries = 0; tries < 10; ++tries) {
            kill(pid_, SIGTERM);
            for (int i = 0; i < 50; ++i) {
                // WNOHANG returns at once while the child still runs; once it has been reaped,
                // nothing is left to do.
                if (waitpid(pid_, &status, WNOHANG) == pid_) return;
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
        }
        kill(pid_, SIGKILL);
        // SIGKILL cannot be ignored, so this blocking wait ends and leaves no zombie behind.
        waitpid(pid_, &status, 0);
    }
}

// Looks at least once, even with zero seconds, then again every 50 ms, since the program under
// test maps its window in its own time.
unsigned long VirtualDisplay::WaitForWindow(const std::string& title, double seconds) {
    if (!display_) return 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    do {
        if (Window w = FindByTitle(display_, DefaultRootWindow(display_), title)) return w;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    } while (std::chrono::steady_clock::now() < deadline);
    return 0;
}

// Leaves width and height untouched when it returns false.
bool VirtualDisplay::WindowSize(unsigned long window, int& width, int& height) {
    XWindowAttributes attributes{};
    if (!display_ || !XGetWindowAttributes(display_, window, &attributes)) return false;
    width = attributes.width;
    height = attributes.height;
    return true;
}

kn::Image VirtualDisplay::Screenshot(unsigned long window) {
    kn::Image shot;
    int width = 0, height = 0;
    if (!WindowSize(window, width, height) || width <= 0 || height <= 0) return shot;
    XImage* image = XGetImage(display_, window, 0, 0, static_cast<unsigned>(width), static_cast<unsigned>(height),
                              AllPlanes, ZPixmap);
    if (!image) return shot;
    shot = kn::Image::Blank(width, height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const unsigned long pixel = XGetPixel(image, x, y);
            // The shifts go with masks of 0xff0000, 0xff00 and 0xff: a pixel of 0x336699 becomes
            // 51, 102, 153. Alpha is set to opaque.
            shot.SetPixel(x, y, {static_cast<uint8_t>((pixel & image->red_mask) >> 16),
                                 static_cast<uint8_t>((pixel & image->green_mask) >> 8),
                                 static_cast<uint8_t>(pixel & image->blue_mask), 255});
        }
    }
    XDestroyImage(image);
    return shot;
}

bool VirtualDisplay::Resize(unsigned long window, int width, int height) {
    if (!display_) return false;
    // Only a request: the new size may not be in force yet on return, so callers should poll
    // WindowSize.
    XResizeWindow(display_, window, static_cast<unsigned>(width), static_cast<unsigned>(height));
    XFlush(display_);
    return true;
}

bool VirtualDisplay::Click(unsigned long window, int x, int y) {
    if (!display_) return false;
    const Window root = DefaultRootWindow(display_);
    XEvent e{};
    // The pointer first: a button event is taken where the pointer last moved to.
    e.xmotion.type = MotionNotify;
    e.xmotion.display = display_;
    e.xmotion.window = window;
    e.xmotion.root = root;
    e.xmotion.x = x;
    e.xmotion.y = y;
    e.xmotion.same_screen = True;
    bool sent = XSendEvent(display_, window, True, PointerMotionMask, &e) != 0;
    // XEvent is a union, so it is cleared before the motion fields are reused as button fields.
    e = XEvent{};
    e.xbutton.type = ButtonPress;
    e.xbutton.display = display_;
    e.xbutton.window = window;
    e.xbutton.root = root;
    e.xbutton.x = x;
    e.xbutton.y = y;
    e.xbutton.button = Button1;
    e.xbutton.same_screen = True;
    // The send stands before "&& sent" so that it still happens when an earlier one failed.
    sent = XSendEvent(display_, window, True, ButtonPressMask, &e) != 0 && sent;
    e.xbutton.type = ButtonRelease;
    // The state field describes the buttons as they were just before the event, so the release
    // carries button 1 as held.
    e.xbutton.state = Button1Mask;
    sent = XSendEvent(display_, window, True, ButtonReleaseMask, &e) != 0 && sent;
    // No reply is awaited, so without a flush the events could sit in Xlib's output buffer.
    XFlush(display_);
    return sent;
}

bool VirtualDisplay::PressEscape(unsigned long window) {
    if (!display_) return false;
    XEvent e{};
    e.xkey.type = KeyPress;
    e.xkey.display = display_;
    e.xkey.window = window;
    e.xkey.root = DefaultRootWindow(display_);
    // Key events carry keycodes, which depend on the server's keyboard map, so the symbol is
    // looked up each time.
    e.xkey.keycode = XKeysymToKeycode(display_, XK_Escape);
    e.xkey.same_screen = True;
    bool sent = XSendEvent(display_, window, True, KeyPressMask, &e) != 0;
    e.xkey.type = KeyRelease;
    sent = XSendEvent(display_, window, True, KeyReleaseMask, &e) != 0 && sent;
    XFlush(display_);
    return sent;
}

bool VirtualDisplay::RequestClose(unsigned long window) {
    if (!display_) return false;
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = window;
    e.xclient.message_type = XInternAtom(display_, "WM_PROTOCOLS", False);
    // Format 32 means the data is read as longs: the protocol atom first, then a timestamp.
    e.xclient.format = 32;
    e.xclient.data.l[0] = static_cast<long>(XInternAtom(display_, "WM_DELETE_WINDOW", False));
    e.xclient.data.l[1] = CurrentTime;
    // An empty event mask delivers the message to the client that created the window.
    const bool sent = XSendEvent(display_, window, False, NoEventMask, &e) != 0;
    XFlush(display_);
    return sent;
}

}  // namespace kinora::desktop::test
