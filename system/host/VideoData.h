#pragma once
// The background video the user chose, and the audio to play with it.
#include <nlohmann/json_fwd.hpp>

#include <optional>
#include <string>
#include <string_view>

namespace kinora {

struct VideoData {
    std::optional<std::string> videoPath;
    std::optional<std::string> audioPath;  // empty text: the theme's own music
    bool isOrientationEnable = false;      // shown turned by -90 degrees

    bool operator==(const VideoData&) const = default;

    // Throw RecordError; a fresh record is built, so a failure assigns nothing.
    static VideoData FromJson(std::string_view text);
    static VideoData FromJsonValue(const nlohmann::ordered_json& value);
    std::string ToJson() const;
    nlohmann::ordered_json ToJsonValue() const;
};

}  // namespace kinora
