/*
 * Turns a host flag text into a bool by trimming, lower-casing and comparing whole words, so "1"
 * or "yes" throws.
 */
#include "system/host/FlagText.h"

#include <cctype>
#include <string>

namespace kinora {

bool ParseFlagText(std::string_view text) {
    auto blank = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
    while (!text.empty() && blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && blank(text.back())) text.remove_suffix(1);
    std::string lower(text);
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (lower == "true") return true;
    if (lower == "false") return false;
    // Quotes the trimmed text in its original letter case, not the lowered copy.
    throw FlagTextError("String was not recognized as a valid Boolean: \"" + std::string(text) + "\"");
}

}  // namespace kinora
