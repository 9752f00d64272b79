/*
 * Keeps the loaded fonts by name and opens their files through one FreeType library handle that
 * lives as long as the registry. Loading a family scans a directory for a main file and its
 * subsets, and adds each as a face of the same font, the main one first. Fallbacks are kept both
 * as names and as resolved pointers, and registering a new font resolves them again.
 */
#include "engine/text/FontRegistry.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "engine/log/Log.h"

namespace kn {

struct FontRegistry::Impl {
    FT_Library library = nullptr;
    // Held by pointer, so the Font addresses in fallbackFonts stay valid when this list grows.
    std::vector<std::unique_ptr<Font>> fonts;
    // Names stay here even while no such font is registered, so one loaded later can still take
    // its place in the order.
    std::vector<std::string> fallbacks;
    std::vector<Font*> fallbackFonts;  // the registered ones of `fallbacks`, in order
};

FontRegistry::FontRegistry() : impl_(std::make_unique<Impl>()) {
    if (FT_Init_FreeType(&impl_->library) != 0) {
        impl_->library = nullptr;
        Log::Error("text: FreeType could not be initialised");
    }
}

FontRegistry::~FontRegistry() {
    // Fonts close their FreeType faces when destroyed, which has to happen while the library still
    // exists.
    impl_->fonts.clear();
    if (impl_->library) FT_Done_FreeType(impl_->library);
}

bool FontRegistry::AddFace(std::string_view name, const std::string& path) {
    if (!impl_->library) return false;
    FT_Face face = nullptr;
    const FT_Error error = FT_New_Face(impl_->library, path.c_str(), 0, &face);
    if (error != 0) {
        Log::Error("text: cannot load font '" + std::string(name) + "' from " + path + ": " +
                   (FT_Error_String(error) ? FT_Error_String(error) : "FreeType error " + std::to_string(error)));
        return false;
    }
    // Outlines, or colour bitmaps at fixed sizes (emoji fonts).
    if (!FT_IS_SCALABLE(face) && !(FT_HAS_COLOR(face) && FT_HAS_FIXED_SIZES(face))) {
        Log::Error("text: font file " + path + " has no scalable outlines");
        // No font has taken the face yet, so it is closed here.
        FT_Done_Face(face);
        return false;
    }
    Font* font = Find(name);
    if (!font) {
        impl_->fonts.push_back(std::make_unique<Font>(std::string(name)));
        font = impl_->fonts.back().get();
        SetFallbacks(std::move(impl_->fallbacks));  // the new font may be one of them
    }
    font->AddFace(face, path);
    return true;
}

Font* FontRegistry::Find(std::string_view name) const {
    for (const auto& font : impl_->fonts)
        if (font->Name() == name) return font.get();
    return nullptr;
}

void FontRegistry::SetFallbacks(std::vector<std::string> names) {
    // The names arrive by value, which lets AddFace pass in the member list itself: it is moved
    // out to the parameter and back again here.
    impl_->fallbacks = std::move(names);
    impl_->fallbackFonts.clear();
    for (const std::string& name : impl_->fallbacks)
        if (Font* font = Find(name)) impl_->fallbackFonts.push_back(font);
}

const std::vector<Font*>& FontRegistry::Fallbacks() const { return impl_->fallbackFonts; }

bool FontRegistry::LoadFamily(const std::string& directory, std::string_view name) {
    namespace fs = std::filesystem;
    static constexpr std::string_view kExtensions[] = {".woff2", ".woff", ".ttf", ".otf"};
    const std::string stem(name);
    std::vector<fs::path> subsets;
    fs::path main;
    std::error_code ec;
    // With the error code, a directory that cannot be opened gives an empty loop instead of an
    // exception, and ends in the "not found" error below.
    for (const fs::directory_entry& entry : fs::directory_iterator(directory, ec)) {
        const std::string file = entry.path().filename().string();
        const std::string ext = entry.path().extension().string();
        if (std::find(std::begin(kExtensions), std::end(kExtensions), ext) == std::end(kExtensions)) continue;
        // For the name "exo", "exo.ttf" is the main file and "exo-ext.ttf" a subset; "exotic.ttf"
        // lacks the hyphen and "exo-.ttf" has nothing after it, so both are passed over.
        const std::string base = entry.path().stem().string();
        if (base == stem) {
            main = entry.path();
        } else if (base.size() > stem.size() + 1 && base.compare(0, stem.size() + 1, stem + "-") == 0) {
            subsets.push_back(entry.path());
        }
    }
    if (main.empty()) {
        Log::Error("text: font '" + stem + "' not found in " + directory + " (./run setup installs the fonts)");
        return false;
    }
    // Directory order is unspecified; sorting fixes the face order, which decides the face that
    // draws a character several subsets hold.
    std::sort(subsets.begin(), subsets.end());
    bool ok = AddFace(name, main.string());
    // The call stands left of the && so that one bad subset does not stop the rest from loading.
    for (const fs::path& subset : subsets) ok = AddFace(name, subset.string()) && ok;
    return ok;
}

bool FontRegistry::LoadThemeFonts(const std::string& directory) {
    bool ok = true;
    for (std::string_view name : kThemeFonts) ok = LoadFamily(directory, name) && ok;
    ok = LoadFamily(directory, kFallbackFont) && ok;
    // Colour emoji after the text fallback: a symbol both have is drawn as text.
    ok = LoadFamily(directory, kEmojiFont) && ok;
    SetFallbacks({std::string(kFallbackFont), std::string(kEmojiFont)});
    return ok;
}

std::string FontRegistry::DefaultDirectory() {
    // A variable set to an empty string counts as unset.
    if (const char* dir = std::getenv("KINORA_FONT_DIR"); dir && *dir) return dir;
    return KINORA_DEFAULT_FONT_DIR;
}

}  // namespace kn
