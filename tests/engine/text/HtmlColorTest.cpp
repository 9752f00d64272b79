/*
 * Checks the parser for HTML colour strings from both sides: a table of accepted texts with the
 * bytes they give, a list of texts that give no value, and one colour read as floats.
 */
#include <gtest/gtest.h>

#include "engine/text/HtmlColor.h"

namespace kn {
namespace {

struct ColorCase {
    const char* text;
    uint8_t r, g, b, a;
};

TEST(HtmlColorTest, ParsesHexFormsAndNames) {
    // Three and four digit forms repeat each digit, so #f008 gives alpha 0x88 and #abc gives 0xAA,
    // 0xBB, 0xCC. Without alpha digits the colour is opaque, and names match whatever their case.
    const ColorCase cases[] = {
        {"#F00", 255, 0, 0, 255},         {"#f008", 255, 0, 0, 0x88},      {"#00ff00", 0, 255, 0, 255},
        {"#FF000080", 255, 0, 0, 0x80},   {"#12345678", 0x12, 0x34, 0x56, 0x78}, {"#abc", 0xAA, 0xBB, 0xCC, 255},
        {"red", 255, 0, 0, 255},          {"Red", 255, 0, 0, 255},         {"DARKBLUE", 0, 0, 0xA0, 255},
        {"lightblue", 0xAD, 0xD8, 0xE6, 255}, {"grey", 0x80, 0x80, 0x80, 255}, {"Silver", 0xC0, 0xC0, 0xC0, 255},
        {"orange", 0xFF, 0xA5, 0, 255},   {"brown", 0xA5, 0x2A, 0x2A, 255}, {"maroon", 0x80, 0, 0, 255},
        {"green", 0, 0x80, 0, 255},       {"lime", 0, 255, 0, 255},        {"olive", 0x80, 0x80, 0, 255},
        {"navy", 0, 0, 0x80, 255},        {"teal", 0, 0x80, 0x80, 255},    {"aqua", 0, 255, 255, 255},
        {"cyan", 0, 255, 255, 255},       {"magenta", 255, 0, 255, 255},   {"fuchsia", 255, 0, 255, 255},
        {"purple", 0x80, 0, 0x80, 255},   {"yellow", 255, 255, 0, 255},    {"white", 255, 255, 255, 255},
        {"black", 0, 0, 0, 255},          {"blue", 0, 0, 255, 255},
    };
    for (const ColorCase& c : cases) {
        const auto color = ParseHtmlColor(c.text);
        ASSERT_TRUE(color.has_value()) << c.text;
        EXPECT_EQ(*color, Color::FromBytes(c.r, c.g, c.b, c.a)) << c.text;
    }
}

TEST(HtmlColorTest, RejectsEverythingElse) {
    // Only 3, 4, 6 or 8 digits count, the # is required, and spaces or signs are not skipped; grey
    // is a known name but gray is not.
    for (const char* text : {"", "#", "#1", "#12", "#12345", "#1234567", "#123456789", "#GGG", "#12345G",
                             "gray", "Gray", "red ", " red", "blue1", "#+12", "0xFF0000", "FF0000", "#ff 000",
                             "transparent", "darkgrey"}) {
        EXPECT_FALSE(ParseHtmlColor(text).has_value()) << "'" << text << "'";
    }
}

TEST(HtmlColorTest, EightDigitRedWithHalfAlpha) {
    const auto color = ParseHtmlColor("#FF000080");
    ASSERT_TRUE(color);
    EXPECT_FLOAT_EQ(color->r, 1.0f);
    EXPECT_FLOAT_EQ(color->g, 0.0f);
    // 0x80 is 128, and 128 / 255 is about 0.502, hence the tolerance.
    EXPECT_NEAR(color->a, 0.5f, 0.003f);
}

}  // namespace
}  // namespace kn
