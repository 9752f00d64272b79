// What the camera sees: the picture in slot 0 over the whole 9:16 frame, its caption placed and
// coloured as its record says, and slot 1 hidden behind the closed transition mask.
#include "engine/log/Log.h"
#include "engine/text/TextShaper.h"
#include "engine/ui/UiText.h"
#include "tests/system/slideshow/SlideshowFixture.h"

namespace kinora::test {
namespace {

struct Box {
    int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
    int count = 0;
};

class SlideshowRender : public SlideshowFixture {
protected:
    bool WithGpu() const override { return true; }

    kn::Image Frame() {
        kn::Image image;
        EXPECT_TRUE(ui->ReadCameraImage(*slideshow.camera, image));
        return image;
    }
    template <class Pred>
    static Box Where(const kn::Image& image, Pred pred) {
        Box b;
        for (int y = 0; y < image.height; ++y)
            for (int x = 0; x < image.width; ++x)
                if (pred(image.Pixel(x, y))) {
                    b.left = std::min(b.left, x);
                    b.right = std::max(b.right, x);
                    b.top = std::min(b.top, y);
                    b.bottom = std::max(b.bottom, y);
                    ++b.count;
                }
        return b;
    }
    static bool Green(std::array<uint8_t, 4> p) { return p[1] > 150 && p[0] < 100; }
};

TEST_F(SlideshowRender, PictureFillsTheFrameAndTheCaptionSitsTopLeftInItsColour) {
    ImageList record = Record(Picture("red.png", 90, 160, {220, 0, 0, 255}));
    record.text = "HELLO";
    record.fontColor = "#00FF00";
    record.fontName = "sniglet";
    record.fontSize = "45";
    record.x = "LEFT";
    record.y = "top";
    host->Answer("getDuration", "10");
    // The slot behind the mask holds a blue picture: at rest it must not show.
    kn::Image blue = kn::Image::Blank(4, 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) blue.SetPixel(x, y, {0, 0, 255, 255});
    OwnedSprite bluePicture = OwnedSprite::FromImage(blue);
    slideshow.slot1->sprite = bluePicture.sprite();

    c->LoadLocalImage({record});
    engine.RunFrames(20);  // loaded, loop started: caption 0 styled from the record
    ASSERT_TRUE(slideshow.caption0->themeText->gameObject()->activeSelf());
    const kn::Image frame = Frame();
    ASSERT_EQ(frame.width, 180);
    ASSERT_EQ(frame.height, 320);

    for (auto [x, y] : {std::pair{2, 2}, std::pair{177, 317}, std::pair{90, 200}, std::pair{170, 60}}) {
        const auto p = frame.Pixel(x, y);
        EXPECT_NEAR(p[0], 220, 2) << x << "," << y;
        EXPECT_EQ(p[2], 0) << "no blue from slot 1 at " << x << "," << y;
    }
    // Top-left reference at a quarter scale: the caption box spans x 10 … 150, y 32 … 78, and
    // left-aligned text of five letters stays in its left part.
    const Box green = Where(frame, Green);
    ASSERT_GT(green.count, 30) << "caption not drawn";
    EXPECT_GE(green.left, 9);
    EXPECT_LE(green.left, 14) << "left-aligned at the box's left edge";
    EXPECT_LT(green.right, 100);
    EXPECT_GE(green.top, 32);
    EXPECT_LE(green.bottom, 78);
}

TEST_F(SlideshowRender, ADevanagariCaptionShapesAndDraws) {
    kn::LogCapture log;
    const std::string text = "नमस्ते दुनिया";
    kn::Font* exo = kn::UiText::Fonts().Find("exo");
    ASSERT_NE(exo, nullptr);
    kn::TextShaper shaper(kn::UiText::Fonts());
    EXPECT_FALSE(shaper.Shape(text, *exo, 40).HasMissingGlyphs()) << "the fallback font covers Devanagari";

    ThemeText& caption = *slideshow.caption0;
    caption.SetText(text);
    caption.SetFontColor("#00ff00");
    caption.SetFontType("exo");
    caption.SetFontSize("30");
    caption.SetAnchor("center", "center");
    engine.Step();
    const Box green = Where(Frame(), Green);
    EXPECT_GT(green.count, 30);
    EXPECT_GT(green.top, 130);
    EXPECT_LT(green.bottom, 190) << "vertically centred";
    EXPECT_TRUE(log.Texts(kn::LogLevel::Error).empty());
}

}  // namespace
}  // namespace kinora::test
