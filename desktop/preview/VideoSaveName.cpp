/*
 * Finds a free .mp4 name in the theme's folder by testing numbered candidates in order.
 */
#include "desktop/preview/VideoSaveName.h"

#include <unistd.h>

namespace kinora::desktop {

namespace fs = std::filesystem;

// Nothing is created or reserved here, so the name is free only at the moment of the test.
fs::path NextVideoSaveName(const fs::path& theme, std::string& why) {
    std::error_code ec;
    fs::path folder = fs::absolute(theme, ec).parent_path();
    // Falls back to the working directory when the theme's path yields no folder.
    if (ec || folder.empty()) folder = fs::current_path(ec);
    if (access(folder.c_str(), W_OK) != 0) {
        why = "the theme's folder " + folder.string() + " cannot be written";
        return {};
    }
    // An empty theme path has no stem and gives "video.mp4".
    const std::string stem = theme.stem().string().empty() ? "video" : theme.stem().string();
    constexpr int kMostNumbers = 9999;
    for (int n = 1; n <= kMostNumbers; ++n) {
        fs::path candidate = folder / (n == 1 ? stem + ".mp4" : stem + "-" + std::to_string(n) + ".mp4");
        // A dangling link counts as taken: writing through it would create its target.
        if (!fs::exists(fs::symlink_status(candidate, ec))) return candidate;
    }
    why = "no free name for a video next to " + theme.string();
    return {};
}

}  // namespace kinora::desktop
