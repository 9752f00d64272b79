#include "system/scenes/ThemePresets.h"

namespace kinora {
namespace {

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
    return {
        Preset("love", "hearts", "general", "bars", "gold", "bokeh", "vintage", "fade"),
        Preset("general", "snow", "general", "wave", "silver", "dust", "none", "slide"),
        Preset("festival", "confetti", "general", "bars", "neon", "bokeh", "hsv", "zoom"),
        Preset("neon", "sparks", "general", "wave", "neon", "dust", "night", "circle"),
        Preset("general", "none", "general", "none", "none", "none", "none", "none"),
    };
}

}  // namespace kinora
