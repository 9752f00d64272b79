#pragma once
// The text set that travels to the host's image and text screens and back.
#include "system/host/ImageList.h"

#include <nlohmann/json_fwd.hpp>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kinora {

struct TextData {
    std::optional<std::string> equalizerText;          // the equalizer effect's own text line
    std::optional<std::vector<ImageList>> imageList;  // slideshow order; no images → null

    bool operator==(const TextData&) const = default;

    // Throw RecordError; a fresh record is built, so a failure assigns nothing.
    static TextData FromJson(std::string_view text);
    static TextData FromJsonValue(const nlohmann::ordered_json& value);
    std::string ToJson() const;
    nlohmann::ordered_json ToJsonValue() const;
};

}  // namespace kinora
