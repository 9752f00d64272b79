#include "system/host/Decimal.h"

#include <charconv>
#include <cmath>

namespace kinora {

std::optional<double> ParseDecimal(std::string_view text) {
    constexpr std::string_view kBlanks = " \t\r\n\v\f";
    const size_t first = text.find_first_not_of(kBlanks);
    if (first == std::string_view::npos) return std::nullopt;
    text = text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
    if (text.front() == '+') text.remove_prefix(1);
    double value = 0.0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    // from_chars reads "nan", "inf", "infinity" and "nan(...)"; none is a length or a size.
    if (!std::isfinite(value)) return std::nullopt;
    return value;
}

}  // namespace kinora
