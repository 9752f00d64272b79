/*
 * Turns a colour written as text into a Color, or nullopt when the text matches no accepted form.
 * A leading '#' commits to the hex path, so a malformed hex string fails there and is not tried as
 * a name. Other text is searched for linearly in a fixed table, ignoring ASCII case.
 */
#include "engine/text/HtmlColor.h"

#include <cstdint>

namespace kn {
namespace {

struct NamedColor {
    std::string_view name;
    uint32_t rgb;
};

constexpr NamedColor kNames[] = {
    {"red", 0xFF0000},     {"cyan", 0x00FFFF},    {"blue", 0x0000FF},  {"darkblue", 0x0000A0},
    {"lightblue", 0xADD8E6}, {"purple", 0x800080}, {"yellow", 0xFFFF00}, {"lime", 0x00FF00},
    {"fuchsia", 0xFF00FF}, {"white", 0xFFFFFF},   {"silver", 0xC0C0C0}, {"grey", 0x808080},
    {"black", 0x000000},   {"orange", 0xFFA500},  {"brown", 0xA52A2A}, {"maroon", 0x800000},
    {"green", 0x008000},   {"olive", 0x808000},   {"navy", 0x000080},  {"teal", 0x008080},
    {"aqua", 0x00FFFF},    {"magenta", 0xFF00FF},
};

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Only `a` is folded to lower case, so `b` must already be lower case, as the entries of kNames
// are.
bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char c = a[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != b[i]) return false;
    }
    return true;
}

}  // namespace

std::optional<Color> ParseHtmlColor(std::string_view text) {
    if (!text.empty() && text[0] == '#') {
        const std::string_view hex = text.substr(1);
        // This length check also keeps the loop below within the eight slots of `digits`.
        if (hex.size() != 3 && hex.size() != 4 && hex.size() != 6 && hex.size() != 8) return std::nullopt;
        int digits[8] = {};
        for (size_t i = 0; i < hex.size(); ++i)
            if ((digits[i] = HexDigit(hex[i])) < 0) return std::nullopt;
        // Alpha starts at 255 and is overwritten only when the text has a fourth component.
        uint8_t c[4] = {0, 0, 0, 255};
        const bool shortForm = hex.size() <= 4;
        const size_t components = shortForm ? hex.size() : hex.size() / 2;
        for (size_t i = 0; i < components; ++i) {
            // Multiplying by 17 doubles a hex digit: 8 becomes 136 (0x88) and F becomes 255, so
            // "#f80" equals "#ff8800".
            c[i] = shortForm ? static_cast<uint8_t>(digits[i] * 17)
                             : static_cast<uint8_t>(digits[2 * i] * 16 + digits[2 * i + 1]);
        }
        return Color::FromBytes(c[0], c[1], c[2], c[3]);
    }
    for (const NamedColor& named : kNames) {
        if (EqualsIgnoreCase(text, named.name)) {
            return Color::FromBytes(static_cast<uint8_t>(named.rgb >> 16), static_cast<uint8_t>(named.rgb >> 8),
                                    static_cast<uint8_t>(named.rgb));
        }
    }
    return std::nullopt;
}

}  // namespace kn
