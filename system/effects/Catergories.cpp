/*
 * Converts categories to text and back through one name table, with the decimal number as the
 * fallback in both directions. A value without a name therefore survives a round trip: 40 becomes
 * "40" and parses back to 40.
 */
#include "system/effects/Catergories.h"

#include <array>
#include <charconv>
#include <utility>

namespace kinora {
namespace {

constexpr std::array<std::pair<Catergories, std::string_view>, 13> kNames{{
    {Catergories::Recent, "Recent"},
    {Catergories::Favorite, "Favorite"},
    {Catergories::General, "General"},
    {Catergories::Birthday, "Birthday"},
    {Catergories::Love, "Love"},
    {Catergories::God, "God"},
    {Catergories::Festival, "Festival"},
    {Catergories::Wedding, "Wedding"},
    {Catergories::Cuties, "Cuties"},
    {Catergories::Equlizer, "Equlizer"},
    {Catergories::Transitions, "Transitions"},
    {Catergories::Patriotic, "Patriotic"},
    {Catergories::neon, "neon"},
}};

}  // namespace

std::string CatergoriesName(Catergories value) {
    for (const auto& [v, name] : kNames)
        if (v == value) return std::string(name);
    return std::to_string(static_cast<int>(value));
}

std::optional<Catergories> ParseCatergories(std::string_view text) {
    for (const auto& [v, name] : kNames)
        if (name == text) return v;
    int number = 0;
    const char* end = text.data() + text.size();
    if (!text.empty()) {
        // std::from_chars accepts a minus sign but no plus, so a leading plus is stepped over:
        // "+7" gives Wedding.
        const char* begin = text.data() + (text.front() == '+' ? 1 : 0);
        auto [ptr, ec] = std::from_chars(begin, end, number);
        // Requiring ptr to reach the end rejects trailing text such as "7x". The number is not
        // checked against the list.
        if (ec == std::errc() && ptr == end && begin != end) return static_cast<Catergories>(number);
    }
    return std::nullopt;
}

}  // namespace kinora
