#pragma once
// The preference keys shared between Parts, and two texts of the loading overlay. The keys
// "assetClick", "screenFlag" and "tikvol" are written as literals where they are used.
#include <string_view>

namespace kinora {

class ConstantStrings {
public:
    static constexpr std::string_view RES = "response";             // theme description JSON
    static constexpr std::string_view LOCAL = "local";              // flag: theme made on the device
    static constexpr std::string_view THEMECONFIG = "themeconfig";  // effect catalogue JSON
    static constexpr std::string_view AUD = "audioPath";            // audio in use
    static constexpr std::string_view THEMEAUDIO = "themeAudio";    // the theme's own music
    static constexpr std::string_view VID_LOCAL = "videoPathlocal"; // background video in use
    static constexpr std::string_view VID = "videoPath";            // the recorded video file
    static constexpr std::string_view PARTICLE_CAT = "particlecat";
    static constexpr std::string_view EQUALIZER_CAT = "equalizercat";
    static constexpr std::string_view THEME_PATH = "themePath";     // folder of a local theme
    static constexpr std::string_view SND_STATE = "soundState";     // flag: sound switched off
    static constexpr std::string_view IS_MUSIC = "isMusic";         // flag: music switched on
    static constexpr std::string_view SAVE_STR = "saving video";    // overlay text while saving
    static constexpr std::string_view PRV_STR = "creating preview"; // overlay text for a preview
};

}  // namespace kinora
