#pragma once
// A preset of effects for a theme the user created on the device; the theme start draws one
// of a list of them. Its categories are stored under "particlecat" and "equalizercat".
#include <nlohmann/json_fwd.hpp>

#include <string>
#include <string_view>

namespace kinora {

struct ThemeConfigData {
    std::string categoryParticle;
    std::string particleSFX;
    std::string categoryEqualizer;
    std::string equalizerSFX;
    std::string frame;
    std::string overlay;
    std::string filter;
    std::string transitions = "none";  // applied, and used for every image

    bool operator==(const ThemeConfigData&) const = default;

    // JSON form of the asset, keys as the field names; missing or null fields keep the
    // new-asset defaults above. Throws RecordError.
    static ThemeConfigData FromJson(std::string_view text);
    static ThemeConfigData FromJsonValue(const nlohmann::ordered_json& value);
    std::string ToJson() const;
    nlohmann::ordered_json ToJsonValue() const;
};

}  // namespace kinora
