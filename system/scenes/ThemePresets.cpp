/*
 * Holds a fixed table of effect presets and returns it as a new vector on each call, so a caller
 * may change its copy freely.
 */
#include "system/scenes/ThemePresets.h"

namespace kinora {
namespace {

// All eight parameters have the same type, so the compiler won't notice two swapped values. In the
// first row below, "love" and "hearts" become the particle category and effect, and the closing
// "heart" becomes the transition.
ThemeConfigData Preset(const char* categoryParticle, const char* particle, const char* categoryEqualizer,
                       const char* equalizer, const char* frame, const char* overlay, const char* filter,
                       const char* transition) {
    ThemeConfigData p;
    p.categoryParticle = categoryParticle;
    p.particleSFX = particle;
    p.categoryEqualizer = categoryEqualizer;
    p.equalizerSFX = equalizer;
    p.frame = frame;
    p.overlay = overlay;
    p.filter = filter;
    p.transitions = transition;
    return p;
}

}  // namespace

std::vector<ThemeConfigData> ThemePresets() {
    // particle category and effect, equalizer category and effect, frame, overlay, filter,
    // transition
    return {
        Preset("love", "hearts", "general", "bars", "floralcorners", "bokeh", "vintage", "heart"),
        Preset("birthday", "balloons", "general", "mirroredbars", "polaroid", "sunrays", "hsv", "slideleft"),
        Preset("festival", "lanterns", "neon", "circlebars", "goldframe", "lightleak", "night", "circleopen"),
        Preset("neon", "neonrings", "neon", "levelring", "neonframe", "filmgrain", "hologram", "pixelize"),
        Preset("general", "sparkles", "general", "line", "classicborder", "vignette", "none", "fade"),
    };
}

}  // namespace kinora
