/*
 * Checks the path from bytes to glyphs: UTF-8 decoding, registration of the fonts, and shaping of
 * text into runs that each have one face and one script. Two of the shaping tests ask for a theme
 * font and then look at the face a run really used, since characters the theme font lacks go to
 * the fallback fonts. Clusters are byte offsets into the UTF-8 text, and the glyphs of a run are
 * stored from left to right.
 */
#include <string>

#include "engine/log/Log.h"
#include "engine/text/Utf8.h"
#include "tests/engine/text/FontFixture.h"

namespace kn::test {
namespace {

// DecodeUtf8 moves pos past what it read, so the loop counts one per decoded character.
size_t CodePoints(std::string_view text) {
    size_t n = 0;
    for (size_t pos = 0; pos < text.size(); ++n) DecodeUtf8(text, pos);
    return n;
}

TEST_F(FontTest, EveryThemeFontAndTheFallbackAreRegistered) {
    for (std::string_view name : FontRegistry::kThemeFonts) {
        Font* font = registry_->Find(name);
        ASSERT_NE(font, nullptr) << name;
        EXPECT_GE(font->FaceCount(), 1) << name;
        EXPECT_GE(font->FaceFor(U'A'), 0) << name;
    }
    // Noto Sans for every script, then the colour emoji font.
    ASSERT_EQ(registry_->Fallbacks().size(), 2u);
    EXPECT_EQ(registry_->Fallbacks()[0]->Name(), "notosans");
    EXPECT_EQ(registry_->Fallbacks()[1]->Name(), "emoji");
    EXPECT_EQ(registry_->Find("Exo"), nullptr);  // names are exact
}

TEST_F(FontTest, DevanagariCaptionShapesThroughTheFallback) {
    const std::string text = "नमस्ते दुनिया";  // conjunct स्त and vowel signs
    ShapedText shaped = layout_->Shaper().Shape(text, F("exo"), 32);
    // Shaping merges the conjunct, so the glyph count differs from the number of code points.
    EXPECT_NE(shaped.GlyphCount(), CodePoints(text));
    EXPECT_FALSE(shaped.HasMissingGlyphs());
    ASSERT_FALSE(shaped.runs.empty());
    for (const GlyphRun& run : shaped.runs) {
        if (run.script == HB_SCRIPT_DEVANAGARI) {
            EXPECT_NE(run.face->path.find("notosans-devanagari"), std::string::npos) << run.face->path;
        }
    }
    EXPECT_FALSE(shaped.rightToLeft);
    EXPECT_GT(shaped.advance, 32.0f);
}

TEST_F(FontTest, ArabicJoinsAndRunsRightToLeft) {
    const std::string joined = "مرحبا";
    const std::string apart = "م ر ح ب ا";
    ShapedText a = layout_->Shaper().Shape(joined, F("quicksand"), 32);
    ShapedText b = layout_->Shaper().Shape(apart, F("quicksand"), 32);
    EXPECT_TRUE(a.rightToLeft);
    EXPECT_FALSE(a.HasMissingGlyphs());
    ASSERT_EQ(a.runs.size(), 1u);
    // Joined letters take their contextual forms: other glyphs than the isolated letters.
    std::vector<uint32_t> isolated;
    // In the spaced text each letter is 2 bytes and each space 1, so letters start at bytes 0, 3,
    // 6, 9 and 12 and spaces at 2, 5, 8 and 11; the test on cluster % 3 keeps the letters.
    for (const GlyphRun& run : b.runs)
        for (const ShapedGlyph& g : run.glyphs)
            if (g.advance > 0 && g.cluster % 3 == 0 && g.glyph != 0) isolated.push_back(g.glyph);
    std::vector<uint32_t> contextual;
    for (const ShapedGlyph& g : a.runs[0].glyphs) contextual.push_back(g.glyph);
    EXPECT_NE(contextual, isolated);
    // Visual order: the first letter (cluster 0) is the rightmost glyph.
    EXPECT_EQ(a.runs[0].glyphs.back().cluster, 0u);
}

TEST_F(FontTest, MixedScriptsSplitIntoRunsPerFace) {
    ShapedText shaped = layout_->Shaper().Shape("Hi नमस्ते Привет", F("sniglet"), 24);
    ASSERT_GE(shaped.runs.size(), 3u);
    EXPECT_NE(shaped.runs.front().face->path.find("sniglet"), std::string::npos);
    bool devanagari = false, cyrillic = false;
    for (const GlyphRun& run : shaped.runs) {
        devanagari |= run.script == HB_SCRIPT_DEVANAGARI;
        cyrillic |= run.script == HB_SCRIPT_CYRILLIC && run.face->path.find("notosans-cyrillic") != std::string::npos;
    }
    EXPECT_TRUE(devanagari);
    EXPECT_TRUE(cyrillic);
    EXPECT_FALSE(shaped.HasMissingGlyphs());
}

TEST_F(FontTest, CharactersNoFontHasShapeAsMissingWithoutFailing) {
    // The literal is split before b because a hex escape takes every hex digit that follows, and b
    // is one.
    ShapedText shaped = layout_->Shaper().Shape("a\xEE\x80\x80" "b\xFF", F("exo"), 20);  // U+E000, a stray byte
    EXPECT_TRUE(shaped.HasMissingGlyphs());
    EXPECT_GE(shaped.GlyphCount(), 3u);
}

TEST(FontRegistryTest, MissingFontFilesAreReported) {
    FontRegistry registry;
    // The capture has to exist before the loads, so that their errors land in it.
    LogCapture log;
    EXPECT_FALSE(registry.LoadFamily("/nonexistent-dir", "exo"));
    EXPECT_TRUE(log.ContainsPrefix(LogLevel::Error, "text: font 'exo' not found in /nonexistent-dir"));
    EXPECT_FALSE(registry.AddFace("broken", "/etc/hostname"));
    EXPECT_TRUE(log.ContainsPrefix(LogLevel::Error, "text: cannot load font 'broken' from /etc/hostname"));
    EXPECT_EQ(registry.Find("broken"), nullptr);
}

TEST(Utf8Test, DecodesAndReplacesMalformedBytes) {
    const std::string text = "A\xC3\xA9\xE0\xA4\xA8\xF0\x9F\x98\x80\xC3(\xED\xA0\x80";
    std::vector<char32_t> cps;
    for (size_t pos = 0; pos < text.size();) cps.push_back(DecodeUtf8(text, pos));
    // C3 followed by ( gives one replacement and keeps the bracket; ED A0 80 would encode a
    // surrogate, so each of its three bytes becomes U+FFFD.
    const std::vector<char32_t> expected = {U'A', 0xE9, 0x928, 0x1F600, 0xFFFD, U'(', 0xFFFD, 0xFFFD, 0xFFFD};
    EXPECT_EQ(cps, expected);
}

}  // namespace
}  // namespace kn::test
