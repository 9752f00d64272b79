#pragma once
// Flags from the host travel as the texts "true" and "false", read in any letter case with
// surrounding blanks ignored. Anything else fails the message that carries it.
#include <stdexcept>
#include <string_view>

namespace kinora {

class FlagTextError : public std::invalid_argument {
public:
    using std::invalid_argument::invalid_argument;
};

// Throws FlagTextError naming the text when it is neither flag.
bool ParseFlagText(std::string_view text);

}  // namespace kinora
