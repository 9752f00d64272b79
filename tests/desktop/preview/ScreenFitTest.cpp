#include "desktop/preview/ScreenFit.h"

#include <gtest/gtest.h>

namespace kinora::desktop {
namespace {

struct PlaceCase {
    int windowWidth, windowHeight;
    FitRect expected;
};

TEST(ScreenFitTest, PlacesThePictureWholeAndCentredWithBarsOnTheLongSides) {
    const ScreenFit fit(720, 1280);
    const PlaceCase cases[] = {
        {405, 720, {0, 0, 405, 720}},     // exact proportions: no bars
        {720, 1280, {0, 0, 720, 1280}},   // the screen's own size
        {800, 720, {197, 0, 405, 720}},   // too wide: bars left and right
        {405, 1000, {0, 140, 405, 720}},  // too tall: bars above and below
        {1, 1, {0, 0, 1, 1}},             // never empty while the window is not
        {0, 720, {0, 0, 0, 0}},           // an empty window shows nothing
    };
    for (const PlaceCase& c : cases) {
        const FitRect r = fit.Place(c.windowWidth, c.windowHeight);
        EXPECT_EQ(r.x, c.expected.x) << c.windowWidth << "x" << c.windowHeight;
        EXPECT_EQ(r.y, c.expected.y) << c.windowWidth << "x" << c.windowHeight;
        EXPECT_EQ(r.width, c.expected.width) << c.windowWidth << "x" << c.windowHeight;
        EXPECT_EQ(r.height, c.expected.height) << c.windowWidth << "x" << c.windowHeight;
    }
}

TEST(ScreenFitTest, MapsWindowPointsToScreenPixelsWithYUp) {
    const ScreenFit fit(720, 1280);
    struct Case {
        int w, h;
        float x, y;
        bool inside;
        float sx, sy;
    };
    const Case cases[] = {
        {405, 720, 0, 0, true, 0, 1280},              // top-left corner of the window = top of the screen
        {405, 720, 202.5f, 360, true, 360, 640},      // centre
        {405, 720, 404.99f, 719.99f, true, 719.98f, 0.02f},
        {800, 720, 197, 720 - 1, true, 0, 1.78f},     // the picture starts after the left bar
        {800, 720, 100, 360, false, 0, 640},          // on the bar: outside, clamped to the edge
        {405, 1000, 202.5f, 10, false, 360, 1280},    // on the top bar
        {405, 1000, 202.5f, 990, false, 360, 0},      // on the bottom bar
    };
    for (const Case& c : cases) {
        kn::Vec2 p;
        EXPECT_EQ(fit.ToScreen(c.w, c.h, c.x, c.y, p), c.inside) << c.x << "," << c.y;
        EXPECT_NEAR(p.x, c.sx, 0.05f) << c.x << "," << c.y;
        EXPECT_NEAR(p.y, c.sy, 0.05f) << c.x << "," << c.y;
    }
}

TEST(ScreenFitTest, AResizedWindowReturnsToNineBySixteenLedByTheSideThatChangedMore) {
    const ScreenFit fit(720, 1280);
    int w = 500, h = 730;  // dragged wider from 405 x 720
    fit.KeepProportions(405, 720, w, h);
    EXPECT_EQ(w, 500);
    EXPECT_EQ(h, 889);
    w = 410, h = 900;  // dragged taller
    fit.KeepProportions(405, 720, w, h);
    EXPECT_EQ(w, 506);
    EXPECT_EQ(h, 900);
}

TEST(ScreenFitTest, TheFirstWindowFitsTheDesktopAndNeverExceedsTheScreen) {
    const ScreenFit fit(720, 1280);
    int w = 0, h = 0;
    fit.InitialSize(1920, 1040, 0.85, w, h);  // a full-HD desktop with a panel
    EXPECT_EQ(h, 884);
    EXPECT_EQ(w, 497);
    fit.InitialSize(3840, 2160, 0.85, w, h);  // 4K: the screen's own size, not larger
    EXPECT_EQ(h, 1280);
    EXPECT_EQ(w, 720);
    fit.InitialSize(400, 1200, 0.85, w, h);   // a narrow, tall area: the width decides
    EXPECT_LE(w, 340);
    EXPECT_NEAR(static_cast<double>(w) / h, 720.0 / 1280.0, 0.01);
}

}  // namespace
}  // namespace kinora::desktop
