#pragma once
// HTML colour notation: "#RGB", "#RGBA", "#RRGGBB", "#RRGGBBAA" (alpha opaque when absent) and
// the colour names red, cyan, blue, darkblue, lightblue, purple, yellow, lime, fuchsia, white,
// silver, grey, black, orange, brown, maroon, green, olive, navy, teal, aqua, magenta — all
// case-insensitive. "gray" is not a name. No surrounding blanks are accepted.
#include <optional>
#include <string_view>

#include "engine/render/Color.h"

namespace kn {

std::optional<Color> ParseHtmlColor(std::string_view text);

}  // namespace kn
