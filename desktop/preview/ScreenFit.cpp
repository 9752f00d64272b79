/*
 * Does the arithmetic between the system's screen and the window around it. Place finds the
 * picture's rectangle, and both point mappings start from it, so they agree with what is drawn as
 * long as they are given the same window size. The other two methods choose window sizes that
 * leave little or no bar.
 */
#include "desktop/preview/ScreenFit.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace kinora::desktop {

FitRect ScreenFit::Place(int windowWidth, int windowHeight) const {
    if (windowWidth <= 0 || windowHeight <= 0 || screenWidth_ <= 0 || screenHeight_ <= 0) return {};
    // The smaller ratio wins, so both sides fit: 720 x 1280 in a 1000 x 640 window gives 0.5, a
    // 360 x 640 picture at x 320, y 0.
    const double scale = std::min(static_cast<double>(windowWidth) / screenWidth_,
                                  static_cast<double>(windowHeight) / screenHeight_);
    FitRect r;
    r.width = std::max(1, static_cast<int>(std::lround(screenWidth_ * scale)));
    r.height = std::max(1, static_cast<int>(std::lround(screenHeight_ * scale)));
    r.width = std::min(r.width, windowWidth);
    r.height = std::min(r.height, windowHeight);
    r.x = (windowWidth - r.width) / 2;
    r.y = (windowHeight - r.height) / 2;
    return r;
}

bool ScreenFit::ToScreen(int windowWidth, int windowHeight, float windowX, float windowY, kn::Vec2& screen) const {
    const FitRect r = Place(windowWidth, windowHeight);
    if (r.width <= 0 || r.height <= 0) {
        screen = {0.0f, 0.0f};
        return false;
    }
    const float u = (windowX - static_cast<float>(r.x)) / static_cast<float>(r.width);
    const float v = (windowY - static_cast<float>(r.y)) / static_cast<float>(r.height);
    // Judged before clamping; the right and bottom edges already count as bar.
    const bool inside = u >= 0.0f && u < 1.0f && v >= 0.0f && v < 1.0f;
    const float cu = std::clamp(u, 0.0f, 1.0f), cv = std::clamp(v, 0.0f, 1.0f);
    // 1 - cv turns y upward: in that window, point (500, 160) becomes pixel (360, 960).
    screen = {cu * static_cast<float>(screenWidth_), (1.0f - cv) * static_cast<float>(screenHeight_)};
    return inside;
}

kn::Vec2 ScreenFit::ToWindow(int windowWidth, int windowHeight, kn::Vec2 screen) const {
    const FitRect r = Place(windowWidth, windowHeight);
    if (r.width <= 0 || r.height <= 0) return {0.0f, 0.0f};
    return {static_cast<float>(r.x) + screen.x / static_cast<float>(screenWidth_) * static_cast<float>(r.width),
            static_cast<float>(r.y) + (1.0f - screen.y / static_cast<float>(screenHeight_)) * static_cast<float>(r.height)};
}

void ScreenFit::KeepProportions(int previousWidth, int previousHeight, int& width, int& height) const {
    if (width <= 0 || height <= 0 || screenWidth_ <= 0 || screenHeight_ <= 0) return;
    const double aspect = static_cast<double>(screenWidth_) / screenHeight_;
    // Changes are relative to the old size, with max(1, ...) avoiding a division by zero. From 360
    // x 640 to 450 x 640 the width leads and the height becomes 800; on a tie the height leads.
    const double dw = std::abs(width - previousWidth) / static_cast<double>(std::max(1, previousWidth));
    const double dh = std::abs(height - previousHeight) / static_cast<double>(std::max(1, previousHeight));
    if (dw > dh) height = std::max(1, static_cast<int>(std::lround(width / aspect)));
    else width = std::max(1, static_cast<int>(std::lround(height * aspect)));
}

void ScreenFit::InitialSize(int usableWidth, int usableHeight, double share, int& width, int& height) const {
    const double aspect = static_cast<double>(screenWidth_) / screenHeight_;
    double h = std::min(static_cast<double>(screenHeight_), std::floor(usableHeight * share));
    // Narrow areas are limited by width: 400 x 1080 at 0.85 gives 340 x 604.
    if (h * aspect > usableWidth * share) h = std::floor(usableWidth * share / aspect);
    h = std::max(h, 16.0);
    height = static_cast<int>(h);
    width = std::max(1, static_cast<int>(std::lround(h * aspect)));
}

}  // namespace kinora::desktop
