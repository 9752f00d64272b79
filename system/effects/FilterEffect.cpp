/*
 * Maps filter values to their key names and back by array position, and offers the full list of
 * values.
 */
#include "system/effects/FilterEffect.h"

namespace kinora {
namespace {

// Position is the value: index 3 holds "hologram", as hologram is 3. A name inserted or moved
// without renumbering the enum would shift the names after it.
constexpr std::array<std::string_view, kFilterEffectCount> kNames = {
    "none",      "wave",     "beatzoom",  "hologram", "animatedburn", "animatedoffset", "hsv",
    "negative",  "embos",    "fisheye",   "ghostclip", "holotint",    "zoom",           "night",
    "offset",    "pinch",    "plasma",    "retroc64", "retrocga",     "retrocga2",      "retroega",
    "retrogb",   "roar",     "sharp",     "shiny",    "shinypixel",   "thresold",       "smooth",
    "turngold",  "turnliquid", "turnmetal", "truninfinite", "vintage",
};

}  // namespace

std::string_view FilterEffectName(FilterEffect filter) {
    const int i = static_cast<int>(filter);
    // The range check comes before the indexing, so 33 or -1 gives an empty name instead of
    // reading outside the table.
    return i >= 0 && i < kFilterEffectCount ? kNames[static_cast<size_t>(i)] : std::string_view();
}

std::optional<FilterEffect> ParseFilterEffect(std::string_view name) {
    for (size_t i = 0; i < kNames.size(); ++i)
        if (kNames[i] == name) return static_cast<FilterEffect>(i);
    return std::nullopt;
}

const std::array<FilterEffect, kFilterEffectCount>& AllFilterEffects() {
    // Built on the first call and shared by reference afterwards. The cast relies on the values
    // running from 0 to 32 without gaps.
    static const std::array<FilterEffect, kFilterEffectCount> all = [] {
        std::array<FilterEffect, kFilterEffectCount> out{};
        for (int i = 0; i < kFilterEffectCount; ++i) out[static_cast<size_t>(i)] = static_cast<FilterEffect>(i);
        return out;
    }();
    return all;
}

}  // namespace kinora
