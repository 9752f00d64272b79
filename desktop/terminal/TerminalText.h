#pragma once
// Texts from outside (file names, keys and values from a user's files) made safe to print on a
// terminal: valid UTF-8 passes unchanged, control characters and bytes that are not UTF-8 are
// shown as escapes (\x1b, \xff), so a broken file cannot garble or drive the user's terminal.
#include <string>
#include <string_view>

namespace kinora::desktop {

std::string TerminalText(std::string_view text);

}  // namespace kinora::desktop
