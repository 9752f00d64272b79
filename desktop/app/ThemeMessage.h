#pragma once
// What the desktop host sends the system, read from the user's files: the theme description
// for "OnAssetDownload" and the effect catalogue for "ThemeConfig".
//
// Relative paths in a theme file (the images' `url`s, `audiopath`, `videopath`, the effect
// packages' `path`s) are taken relative to the file's folder, so a theme and its media can
// travel together; the message carries them absolute, as the host application sends them.
#include <filesystem>
#include <optional>
#include <string>

#include "system/host/PluginResponse.h"

namespace kinora::desktop {

// The description with its paths made absolute, or nothing with the reason in `error`.
std::optional<PluginResponse> LoadThemeFile(const std::filesystem::path& file, std::string& error);

// The catalogue's text when it reads as a catalogue, or nothing with the reason in `error`.
std::optional<std::string> LoadCatalogueFile(const std::filesystem::path& file, std::string& error);

// The catalogue the verbs send when none is named: the examples' one, with every sample effect,
// transition and filter.
std::filesystem::path DefaultCataloguePath();

}  // namespace kinora::desktop
