#pragma once
// Where the system's screen (720 x 1280 by default) sits in a window of any size: scaled to
// fit, centred, keeping its proportions, with bars on the two sides that are too long. Maps
// window points (origin top-left, y down, as the windowing system reports the mouse) to the
// system's screen pixels (origin bottom-left, y up, as the engine's pointer input takes them).
#include "engine/render/Affine2D.h"

namespace kinora::desktop {

struct FitRect {
    int x = 0, y = 0;          // top-left corner in the window
    int width = 0, height = 0;
};

class ScreenFit {
public:
    ScreenFit(int screenWidth, int screenHeight) : screenWidth_(screenWidth), screenHeight_(screenHeight) {}

    // The screen's place in a window of windowWidth x windowHeight (empty for an empty window).
    FitRect Place(int windowWidth, int windowHeight) const;
    // A window point in screen pixels; false when it is on a bar (outside the screen), with the
    // point clamped to the screen's edge (a drag that leaves the picture keeps going along it).
    bool ToScreen(int windowWidth, int windowHeight, float windowX, float windowY, kn::Vec2& screen) const;
    // The other way: a screen pixel's place in the window, in window points.
    kn::Vec2 ToWindow(int windowWidth, int windowHeight, kn::Vec2 screen) const;
    // The window size of the screen's proportions closest to a size the user dragged to: the
    // side that changed more leads. `previousWidth` and `previousHeight`: the size before.
    void KeepProportions(int previousWidth, int previousHeight, int& width, int& height) const;
    // The window size for a desktop area of usableWidth x usableHeight: the screen's
    // proportions, at most `share` of the area's height (and width), never above the screen's
    // own size.
    void InitialSize(int usableWidth, int usableHeight, double share, int& width, int& height) const;

private:
    int screenWidth_;
    int screenHeight_;
};

}  // namespace kinora::desktop
