#pragma once
// A test's own X server and a look at its windows: Xvfb started on a free display number,
// window look-up by title, a screenshot of a window, clicks and keys sent to a window, and the
// close request a window manager sends when the user clicks a window's close button.
#include <sys/types.h>

#include <string>

#include "engine/render/Image.h"

typedef struct _XDisplay Display;

namespace kinora::desktop::test {

class VirtualDisplay {
public:
    // Where Xvfb is, or empty when it is not installed.
    static std::string FindXvfb();

    // Starts Xvfb with one screen of width x height; check Running().
    VirtualDisplay(const std::string& xvfb, int width, int height);
    ~VirtualDisplay();
    VirtualDisplay(const VirtualDisplay&) = delete;
    VirtualDisplay& operator=(const VirtualDisplay&) = delete;

    bool Running() const { return display_ != nullptr; }
    const std::string& Name() const { return name_; }  // ":3"
    const std::string& Error() const { return error_; }

    // The top-level window whose title starts with `title`, waiting up to `seconds`; 0 if none.
    unsigned long WaitForWindow(const std::string& title, double seconds);
    bool WindowSize(unsigned long window, int& width, int& height);
    // The window's pixels as shown (RGBA, top row first); empty when it cannot be read.
    kn::Image Screenshot(unsigned long window);
    // Asks for a new size, as the user dragging the window's border does.
    bool Resize(unsigned long window, int width, int height);
    // A left click at (x, y) in the window's points: the pointer moves there, presses and
    // releases, as events sent to the window.
    bool Click(unsigned long window, int x, int y);
    // A press and release of the Escape key in the window.
    bool PressEscape(unsigned long window);
    // The WM_DELETE_WINDOW request, as the close button sends it.
    bool RequestClose(unsigned long window);

private:
    pid_t pid_ = -1;
    Display* display_ = nullptr;
    std::string name_;
    std::string error_;
};

}  // namespace kinora::desktop::test
