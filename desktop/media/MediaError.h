#pragma once
// The one exception the desktop media code throws: a file that cannot be read or written, with
// a message that names the file and the reason, fit to show to the user as it is.
#include <stdexcept>
#include <string>

namespace kinora::desktop {

class MediaError : public std::runtime_error {
public:
    explicit MediaError(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace kinora::desktop
