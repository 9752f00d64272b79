#pragma once
// Tuning of the audio-driven effects. One instance is shared by the audio-driven effects and
// the editing screen, whose sliders overwrite audioBeatSensitivty and particleDefaultSpeed
// while the application runs; readers hold a reference, never a copy, so they see new values.
#include <nlohmann/json_fwd.hpp>

#include <string>
#include <string_view>

namespace kinora {

struct AudioConfigData {
    float audioBeatSensitivty = 0.1f;   // factor on each squared sample of the loudness measure
    float particleDefaultSpeed = 3.0f;  // base simulation speed of the audio-driven emitters
    float particleSpeedMinRange = 1.0f; // lower end of the particle-speed slider
    float particleSpeedMaxRange = 10.0f;// upper end of the particle-speed slider

    bool operator==(const AudioConfigData&) const = default;

    // JSON form of the asset, keys as the field names, numbers as JSON numbers; missing or null
    // fields keep the defaults above. Throws RecordError.
    static AudioConfigData FromJson(std::string_view text);
    static AudioConfigData FromJsonValue(const nlohmann::ordered_json& value);
    std::string ToJson() const;
    nlohmann::ordered_json ToJsonValue() const;
};

}  // namespace kinora
