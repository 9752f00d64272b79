#pragma once
// The effect categories, stored as integers; the category buttons show the value names.
#include <optional>
#include <string>
#include <string_view>

namespace kinora {

enum class Catergories {
    Recent = 0,
    Favorite = 1,
    General = 2,
    Birthday = 3,
    Love = 4,
    God = 5,
    Festival = 6,
    Wedding = 7,
    Cuties = 8,
    Equlizer = 9,
    Transitions = 10,
    Patriotic = 11,
    neon = 12,
};

// "General", "neon", ...; the number as text for a value outside the list.
std::string CatergoriesName(Catergories value);
// By exact value name, or by number; nothing for an unknown, empty or blank text.
std::optional<Catergories> ParseCatergories(std::string_view text);

}  // namespace kinora
