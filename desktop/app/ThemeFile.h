#pragma once
// Reading a theme description from a file for the desktop verbs. Relative paths in it (the
// images' `url`s and `audiopath`, `videopath`, the effect packages' `path`s) are taken
// relative to the file's folder, so a
// theme and its media can travel together; the host application always sends absolute paths.
#include <filesystem>
#include <optional>
#include <string>

#include "system/host/PluginResponse.h"

namespace kinora::desktop {

// The description, or nothing with the reason in `error`.
std::optional<PluginResponse> LoadThemeFile(const std::filesystem::path& file, std::string& error);

// What the theme loading sequence does with a description, as far as the slideshow needs it
// until that sequence exists: the theme scene's controller holds it, its music is the one in
// use ("audioPath", "themeAudio"), and its images start loading. False when the theme scene
// has no controller or slideshow.
bool HandThemeToSlideshow(const PluginResponse& theme);
// The theme start: ThemeAnimationController::InitTheme when the scene has the controller (its
// failure logged); otherwise its transition rule applied to the transition manager directly.
void ApplyThemeTransitions(const PluginResponse& theme);

}  // namespace kinora::desktop
