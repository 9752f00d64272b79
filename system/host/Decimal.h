#pragma once
// Decimal numbers that travel as text (a record's `speed`, `beat`, `fontSize`; the host's
// "getDuration" answer): invariant notation, surrounding blanks and a leading '+' allowed.
#include <optional>
#include <string_view>

namespace kinora {

// The number, or nothing when the text is blank, not a number as a whole, or not finite
// ("nan", "inf", "Infinity", "nan(123)", a value beyond the range of double).
std::optional<double> ParseDecimal(std::string_view text);

}  // namespace kinora
