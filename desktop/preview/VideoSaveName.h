#pragma once
// Where a video saved from the preview goes: next to the theme, named after it, never over a
// file that exists: "party.json" saves "party.mp4", then "party-2.mp4", "party-3.mp4", ...
#include <filesystem>
#include <string>

namespace kinora::desktop {

// Empty, with the reason, when the folder cannot be written or no free name is left.
std::filesystem::path NextVideoSaveName(const std::filesystem::path& theme, std::string& why);

}  // namespace kinora::desktop
