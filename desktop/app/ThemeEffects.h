#pragma once
// What the theme loading sequence does with a description's effects, for the desktop verbs
// until that sequence exists: each kind whose path record asks for a reload (particles,
// equalizers, frames, overlays, in that order) gets its package opened and its two copies made
// and placed, the particle panel is filled, the theme's categories are stored, and the theme's
// effects start (ThemeAnimationController::InitTheme, once: HandThemeToSlideshow leaves them to
// it), so the theme's frame, overlay, filter, equalizer and particle effect are in the picture.
//
// Runs between frames on the caller's engine, stepping it while packages open. A kind whose
// package cannot be opened, or whose loaders the scene lacks, is reported in `warnings` and
// skipped, as the loading sequence goes on without it. False (with the reason) when the scene
// has no theme controller or InitTheme fails (the images still go on).
#include <string>
#include <vector>

#include "system/host/PluginResponse.h"

namespace kn {
class Engine;
}

namespace kinora::desktop {

bool ApplyThemeEffects(kn::Engine& engine, const PluginResponse& theme, std::vector<std::string>& warnings,
                       std::string& error);

}  // namespace kinora::desktop
