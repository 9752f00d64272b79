// Captions: placement by pair and length, fonts by exact name, colours, sizes.
#include "system/text/ThemeText.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"
#include "system/scenes/Theme1Slideshow.h"
#include "system/slideshow/ThemeImageChange.h"

namespace kinora {
namespace {

// Drives one caption of a built Theme1 slideshow through its string setters and reads the result
// from the text component. SetUp builds the scene and runs one frame before a test starts.
// Placement is checked against named reference rectangles under the caption's object, so the tests
// hold no coordinates. The setters share a pattern: an empty string leaves the value alone, while
// text that cannot be read either throws and keeps the old value, as for fonts and sizes, or turns
// the colour transparent.
class ThemeTextTest : public ::testing::Test {
protected:
    // The caption and its text are picked up after the step, so both are in the state the first
    // frame leaves.
    void SetUp() override {
        slideshow = BuildTheme1Slideshow(scene);
        engine.Step();
        caption = slideshow.caption0;
        text = caption->themeText.get();
    }
    // The reference names must match the scene objects letter for letter, including the three t's
    // of "botttom". The result is dereferenced without a null check.
    kn::RectTransform* Ref(const char* name) const {
        return caption->gameObject()->FindChild(name)->GetComponent<kn::RectTransform>();
    }
    // Compares the position and both anchors, because an equal position under different anchors
    // would be a different place on screen.
    void ExpectPlacedLike(const char* name) const {
        const kn::RectTransform& r = *Ref(name);
        EXPECT_EQ(caption->textRect->anchoredPosition, r.anchoredPosition) << name;
        EXPECT_EQ(caption->textRect->anchorMin, r.anchorMin) << name;
        EXPECT_EQ(caption->textRect->anchorMax, r.anchorMax) << name;
    }

    kn::Engine engine;
    // A reference into engine, so engine has to be declared above it to exist first.
    kn::Scene& scene = engine.CreateScene("Theme1");
    Theme1Slideshow slideshow;
    ThemeText* caption = nullptr;
    kn::UiText* text = nullptr;
};

TEST_F(ThemeTextTest, HiddenBeforeTheFirstFrameAndShownByAPlacement) {
    EXPECT_FALSE(text->gameObject()->activeSelf());
    caption->SetAnchor("", "top");
    EXPECT_FALSE(text->gameObject()->activeSelf()) << "an empty x does nothing";
    caption->SetAnchor("center", "top");
    EXPECT_TRUE(text->gameObject()->activeSelf());
    caption->SetText("");
    EXPECT_TRUE(text->gameObject()->activeSelf()) << "clearing the text does not hide it";
}

TEST_F(ThemeTextTest, PlacementByPairAndCaptionLength) {
    using H = kn::HorizontalAlign;
    struct Case {
        const char* x;
        const char* y;
        const char* text;
        const char* reference;
        H align;
    };
    // Up to ten characters a left or right caption goes to the corner or side; from eleven it goes
    // to the middle column but keeps its alignment. "0123456789" gives topleft, and one more
    // letter gives top. Centred captions ignore the length, and the case of the pair does not
    // matter. Combining marks count too: the Devanagari row has twelve code points.
    const Case cases[] = {
        {"LEFT", "TOP", "Hello", "topleft", H::Left},
        {"LEFT", "TOP", "Fourteen chars", "top", H::Left},
        {"left", "top", "0123456789", "topleft", H::Left},
        {"left", "top", "0123456789A", "top", H::Left},
        {"left", "center", "short", "left", H::Left},
        {"left", "center", "a longer caption", "middle", H::Left},
        {"left", "bottom", "short", "botttomleft", H::Left},
        {"left", "bottom", "a longer caption", "botttom", H::Left},
        {"right", "top", "short", "topright", H::Right},
        {"Right", "Top", "a longer caption", "top", H::Right},
        {"right", "center", "short", "right", H::Right},
        {"right", "center", "a longer caption", "middle", H::Right},
        {"right", "bottom", "short", "botttomright", H::Right},
        {"right", "bottom", "a longer caption", "botttom", H::Right},
        {"center", "center", "a longer caption", "middle", H::Center},
        {"center", "top", "short", "top", H::Center},
        {"CENTER", "BOTTOM", "short", "botttom", H::Center},
        // Ten characters that take more than ten bytes: counted as characters.
        {"left", "top", "नमस्तेनमस्ते", "top", H::Left},
        {"left", "top", "ÄÖÜäöüßéèê", "topleft", H::Left},
    };
    for (const Case& k : cases) {
        // Reset to Top for each case, so the Middle checked below must come from this placement
        // and not from the one before.
        text->verticalAlignment = kn::VerticalAlign::Top;
        // The text goes in before the anchor, because the placement depends on its length.
        caption->SetText(k.text);
        caption->SetAnchor(k.x, k.y);
        ExpectPlacedLike(k.reference);
        EXPECT_EQ(text->horizontalAlignment, k.align) << k.x << " " << k.y << " " << k.text;
        EXPECT_EQ(text->verticalAlignment, kn::VerticalAlign::Middle);
    }
}

TEST_F(ThemeTextTest, APairOutsideTheTableLeavesPlacementButShows) {
    caption->SetText("hello");
    caption->SetAnchor("right", "top");
    const kn::Vec2 placed = caption->textRect->anchoredPosition;
    // The vertical word for the middle row is "center", so "middle" matches no pair: position and
    // alignment stay as "right", "top" left them.
    caption->SetAnchor("center", "middle");
    EXPECT_EQ(caption->textRect->anchoredPosition, placed);
    EXPECT_EQ(text->horizontalAlignment, kn::HorizontalAlign::Right);
    EXPECT_TRUE(text->gameObject()->activeSelf());
}

TEST_F(ThemeTextTest, FontNamesAreCaseSensitiveAndNumbersAreAccepted) {
    caption->SetFontType("sniglet");
    EXPECT_EQ(text->fontName, "sniglet");
    // Differs from the valid "exo" only in its capital letter.
    EXPECT_THROW(caption->SetFontType("Exo"), std::invalid_argument);
    EXPECT_EQ(text->fontName, "sniglet") << "a failed name changes nothing";
    caption->SetFontType("exo");
    EXPECT_EQ(text->fontName, "exo");
    // A number selects by value instead of by name; 3 is quicksand.
    caption->SetFontType("3");
    EXPECT_EQ(text->fontName, "quicksand");
    EXPECT_NO_THROW(caption->SetFontType("7")) << "a number needs no value of its own";
    EXPECT_EQ(text->fontName, "quicksand") << "but no font table entry means no change";
    // Empty is skipped quietly, while the blanks two lines on are taken as a name and rejected.
    caption->SetFontType("");
    EXPECT_EQ(text->fontName, "quicksand");
    EXPECT_THROW(caption->SetFontType("  "), std::invalid_argument);
    EXPECT_THROW(caption->SetFontType("comic"), std::invalid_argument);
}

TEST_F(ThemeTextTest, ColoursWithAlphaAndTransparentWhenUnreadable) {
    caption->SetFontColor("#FF000080");
    EXPECT_FLOAT_EQ(text->color.r, 1.0f);
    EXPECT_FLOAT_EQ(text->color.g, 0.0f);
    // The last two digits are alpha: 0x80 is 128 of 255, about 0.502, hence the tolerance.
    EXPECT_NEAR(text->color.a, 0.5f, 0.003f);
    caption->SetFontColor("  ");
    EXPECT_NEAR(text->color.a, 0.5f, 0.003f) << "blank changes nothing";
    // Five digits fit no colour form, so the half-transparent red is replaced by a fully clear
    // colour instead of being kept.
    caption->SetFontColor("#12345");
    EXPECT_EQ(text->color, kn::Color::Clear());
    caption->SetFontColor("#00ff00");
    EXPECT_EQ(text->color, kn::Color::FromBytes(0, 255, 0));
    caption->SetFontColor("not a colour");
    EXPECT_EQ(text->color, kn::Color::Clear());
}

TEST_F(ThemeTextTest, SizeIsTheRecordsPlusFifteen) {
    caption->SetFontSize("20");
    EXPECT_FLOAT_EQ(text->fontSize, 35.0f);
    caption->SetFontSize("12.5");
    EXPECT_FLOAT_EQ(text->fontSize, 27.5f);
    caption->SetFontSize(" ");
    EXPECT_FLOAT_EQ(text->fontSize, 27.5f);
    EXPECT_THROW(caption->SetFontSize("big"), std::invalid_argument);
    // The whole string must be a number; a valid start such as "20" is not enough.
    EXPECT_THROW(caption->SetFontSize("20px"), std::invalid_argument);
    EXPECT_FLOAT_EQ(text->fontSize, 27.5f);
}

TEST_F(ThemeTextTest, NonFiniteSizesAreNoNumbers) {
    caption->SetFontSize("20");
    // C number parsing accepts the first four spellings, and 1e400 overflows a double to infinity.
    // Parsing alone would let them through, so finiteness needs its own check.
    for (const char* size : {"NaN", "nan(123)", "inf", "-Infinity", "1e400"}) {
        EXPECT_THROW(caption->SetFontSize(size), std::invalid_argument) << size;
        EXPECT_FLOAT_EQ(text->fontSize, 35.0f) << size << " changes nothing";
    }
}

}  // namespace
}  // namespace kinora
