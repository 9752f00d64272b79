#pragma once
// One argument of a host operation: a text, a whole number (a 32-bit int on the host side) or
// the activity object. Argument order is part of each operation's contract.
#include "engine/bridge/ActivityObject.h"

#include <string>
#include <variant>
#include <vector>

namespace kn {

using BridgeArg = std::variant<std::string, int, ActivityObject>;

// Printable form for logs and test records: texts quoted with JSON escapes, numbers in decimal,
// the activity as "activity#<id>". Distinct kinds never print alike ("5" vs 5).
std::string ToPrintable(const BridgeArg& arg);

}  // namespace kn
