#pragma once
// The effect catalogue the host sends: one list per selection panel. Kept as JSON under the
// preference key "themeconfig".
#include <nlohmann/json_fwd.hpp>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kinora {

// One catalogue entry: the effect's key (panels lower-case it; absent or empty is skipped).
struct Datum2 {
    std::optional<std::string> key;

    bool operator==(const Datum2&) const = default;
    static Datum2 FromJsonValue(const nlohmann::ordered_json& value);
    nlohmann::ordered_json ToJsonValue() const;
};

// One category of a panel: its entries in display order and its name.
struct ParticleModel {
    std::optional<std::vector<Datum2>> data;
    std::optional<std::string> tagName;

    bool operator==(const ParticleModel&) const = default;
    static ParticleModel FromJsonValue(const nlohmann::ordered_json& value);
    nlohmann::ordered_json ToJsonValue() const;
};

struct ThemeConfig {
    std::optional<std::vector<ParticleModel>> equalizerModel;
    std::optional<std::vector<Datum2>> frames;
    std::optional<std::vector<Datum2>> imageTransitions;
    std::optional<std::vector<Datum2>> mediaEffect;
    std::optional<std::vector<Datum2>> overlays;
    std::optional<std::vector<ParticleModel>> particleModel;

    bool operator==(const ThemeConfig&) const = default;

    // Throw RecordError; a fresh record is built, so a failure assigns nothing.
    static ThemeConfig FromJson(std::string_view text);
    static ThemeConfig FromJsonValue(const nlohmann::ordered_json& value);
    std::string ToJson() const;
    nlohmann::ordered_json ToJsonValue() const;
};

}  // namespace kinora
