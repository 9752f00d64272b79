#pragma once
// Fonts by name, and the fallback fonts consulted for characters a font lacks. The theme
// fonts are `exo`, `indieflower`, `josefinsans`, `quicksand`, `satisfy` and `sniglet`; the
// fallback `notosans` covers Latin, Cyrillic, Greek, Vietnamese, Devanagari and Arabic; the
// fallback `emoji` draws emoji in colour, sequences joined by ZWJ as one picture.
// Main thread only.
#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/text/Font.h"

namespace kn {

class FontRegistry {
public:
    static constexpr std::array<std::string_view, 6> kThemeFonts = {"exo",      "indieflower", "josefinsans",
                                                                    "quicksand", "satisfy",     "sniglet"};
    static constexpr std::string_view kFallbackFont = "notosans";
    // Colour emoji (Noto Color Emoji), consulted after kFallbackFont.
    static constexpr std::string_view kEmojiFont = "emoji";

    FontRegistry();
    ~FontRegistry();
    FontRegistry(const FontRegistry&) = delete;
    FontRegistry& operator=(const FontRegistry&) = delete;

    // Adds a font file (TTF, OTF, WOFF or WOFF2) as the next face of the font `name`, creating
    // the font on its first face. False when the file cannot be loaded (logged).
    bool AddFace(std::string_view name, const std::string& path);
    Font* Find(std::string_view name) const;

    // Fonts tried in order, after the asked font's own faces. Names not registered are skipped.
    // The list is resolved when the names or the fonts change, not on every call (shaping asks
    // for it once a word).
    void SetFallbacks(std::vector<std::string> names);
    const std::vector<Font*>& Fallbacks() const;

    // Loads `<dir>/<name>.<ext>` and then every `<dir>/<name>-<subset>.<ext>` (sorted) as the
    // font `name`, ext one of woff2, woff, ttf, otf. False when no file was found (logged).
    bool LoadFamily(const std::string& directory, std::string_view name);
    // The six theme fonts and the fallbacks, which become the fallback chain. False when any is
    // missing (logged; the others are still loaded).
    bool LoadThemeFonts(const std::string& directory = DefaultDirectory());
    // KINORA_FONT_DIR when set, else assets/fonts/files of the source tree this was built from.
    static std::string DefaultDirectory();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace kn
