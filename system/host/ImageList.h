#pragma once
// One slideshow image with the text shown over it; part of the theme description and of the
// text set. Every field is optional: an absent field is written back as JSON null.
#include <nlohmann/json_fwd.hpp>

#include <optional>
#include <string>
#include <string_view>

namespace kinora {

struct ImageList {
    std::optional<std::string> url;        // file path of the image
    std::optional<std::string> text;       // caption
    std::optional<std::string> x;          // "left", "center" or "right", any letter case
    std::optional<std::string> y;          // "top", "center" or "bottom", any letter case
    std::optional<std::string> fontName;   // a Fonttype name
    std::optional<std::string> fontSize;   // decimal number as text; parsed where it is used
    std::optional<std::string> fontColor;  // HTML colour notation

    bool operator==(const ImageList&) const = default;

    // Both throw RecordError; FromJson* build a fresh record, so a failure assigns nothing.
    static ImageList FromJson(std::string_view text);
    static ImageList FromJsonValue(const nlohmann::ordered_json& value);
    std::string ToJson() const;
    nlohmann::ordered_json ToJsonValue() const;
};

}  // namespace kinora
