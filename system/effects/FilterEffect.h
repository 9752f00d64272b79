#pragma once
// The colour filters, stored as integers. The value names are the filter keys everywhere: the
// catalogue, the theme description, the filter buttons' object names and the reports to the
// host; they are spelled exactly so (including "thresold" and "truninfinite").
#include <array>
#include <optional>
#include <string_view>

namespace kinora {

enum class FilterEffect : int {
    none = 0,
    wave = 1,
    beatzoom = 2,
    hologram = 3,
    animatedburn = 4,
    animatedoffset = 5,
    hsv = 6,
    negative = 7,
    embos = 8,
    fisheye = 9,
    ghostclip = 10,
    holotint = 11,
    zoom = 12,
    night = 13,
    offset = 14,
    pinch = 15,
    plasma = 16,
    retroc64 = 17,
    retrocga = 18,
    retrocga2 = 19,
    retroega = 20,
    retrogb = 21,
    roar = 22,
    sharp = 23,
    shiny = 24,
    shinypixel = 25,
    thresold = 26,
    smooth = 27,
    turngold = 28,
    turnliquid = 29,
    turnmetal = 30,
    truninfinite = 31,
    vintage = 32,
};

inline constexpr int kFilterEffectCount = 33;

// The value name; "" for a number that is no value.
std::string_view FilterEffectName(FilterEffect filter);
// The value of an exact, case-sensitive value name; nothing for any other text (numbers,
// other letter cases, blanks around the name).
std::optional<FilterEffect> ParseFilterEffect(std::string_view name);
// Every value in number order.
const std::array<FilterEffect, kFilterEffectCount>& AllFilterEffects();

}  // namespace kinora
