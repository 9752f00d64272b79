#pragma once
// The caption fonts a record's `fontName` can name, and how a name is read. The value names are
// the exact, lower-case names that records carry.
#include <cstdint>
#include <string_view>

namespace kinora {

enum class Fonttype : int32_t { exo = 0, indieflower = 1, josefinsans = 2, quicksand = 3, satisfy = 4, sniglet = 5 };

// The value named exactly (letter case counts) or written as a number in digits, blanks around
// it allowed; a number needs no value of its own ("7" reads as Fonttype 7, which no font table
// holds). Throws std::invalid_argument for any other text, the empty and the blank one included.
Fonttype ParseFonttype(std::string_view text);

}  // namespace kinora
