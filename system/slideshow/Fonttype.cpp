/*
 * Reads a record's font text by trimming it, trying the name table, then trying a whole decimal
 * number; names go first, and text that fits neither ends in the exception.
 */
#include "system/slideshow/Fonttype.h"

#include <array>
#include <charconv>
#include <stdexcept>
#include <string>
#include <utility>

namespace kinora {
namespace {

constexpr std::array<std::pair<std::string_view, Fonttype>, 6> kNames = {{
    {"exo", Fonttype::exo},
    {"indieflower", Fonttype::indieflower},
    {"josefinsans", Fonttype::josefinsans},
    {"quicksand", Fonttype::quicksand},
    {"satisfy", Fonttype::satisfy},
    {"sniglet", Fonttype::sniglet},
}};

// The result is a view into the caller's text, not a copy.
std::string_view Trim(std::string_view s) {
    constexpr std::string_view kBlanks = " \t\r\n\v\f";
    const size_t first = s.find_first_not_of(kBlanks);
    if (first == std::string_view::npos) return {};
    return s.substr(first, s.find_last_not_of(kBlanks) - first + 1);
}

}  // namespace

Fonttype ParseFonttype(std::string_view text) {
    const std::string_view name = Trim(text);
    if (name.empty()) throw std::invalid_argument("Must specify valid information for parsing in the string.");
    for (const auto& [valueName, value] : kNames)
        if (valueName == name) return value;
    std::string_view digits = name;
    // std::from_chars takes a minus sign but no plus, so "+3" is cut to "3" here; a lone "+"
    // becomes empty and is refused below.
    if (digits.front() == '+') digits.remove_prefix(1);
    int32_t number = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
    // The end check refuses trailing characters such as "3x", and the error check refuses numbers
    // beyond int32_t.
    if (!digits.empty() && error == std::errc() && end == digits.data() + digits.size())
        return static_cast<Fonttype>(number);
    throw std::invalid_argument("Requested value '" + std::string(name) + "' was not found.");
}

}  // namespace kinora
