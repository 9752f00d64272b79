#pragma once
// The theme description the host sends to start a theme, with its parts. Kept as JSON under
// the preference key "response"; written back unchanged (fields in this order, absent ones as
// null) when the theme is re-submitted.
#include "system/host/ImageList.h"

#include <nlohmann/json_fwd.hpp>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kinora {

// The equalizer effect of a theme: the key to apply and its category.
struct Equalizer {
    std::optional<std::string> key;
    std::optional<std::string> tag;

    bool operator==(const Equalizer&) const = default;
    static Equalizer FromJsonValue(const nlohmann::ordered_json& value);
    nlohmann::ordered_json ToJsonValue() const;
};

// The particle effect of a theme; same fields and roles as Equalizer.
struct Particle {
    std::optional<std::string> key;
    std::optional<std::string> tag;

    bool operator==(const Particle&) const = default;
    static Particle FromJsonValue(const nlohmann::ordered_json& value);
    nlohmann::ordered_json ToJsonValue() const;
};

// A reference to one effect package file. The package is reloaded only when isReload is true
// and path is present and not empty.
struct ParticlePath {
    std::optional<std::string> path;
    bool isReload = false;

    bool operator==(const ParticlePath&) const = default;
    static ParticlePath FromJsonValue(const nlohmann::ordered_json& value);
    nlohmann::ordered_json ToJsonValue() const;
};

struct PluginResponse {
    std::optional<std::string> id;
    bool videoTheme = false;
    std::optional<std::string> audiopath;
    std::optional<std::string> videopath;
    std::optional<std::vector<ImageList>> imageList;
    // Present and empty is kept apart from absent here; the two behave alike where it is used.
    std::optional<std::vector<std::string>> masking;
    std::optional<Equalizer> equalizer;
    std::optional<Particle> particle;
    std::optional<std::string> frame;
    std::optional<std::string> filter;
    std::optional<std::string> overlay;
    std::optional<std::string> transition;
    std::optional<std::string> speed;  // decimal number as text; parsed where it is used
    std::optional<std::string> beat;   // decimal number as text; parsed where it is used
    std::optional<ParticlePath> particlePath;
    std::optional<ParticlePath> equalizerPath;
    std::optional<ParticlePath> framePath;
    std::optional<ParticlePath> overlayPath;
    std::optional<ParticlePath> transitionPath;  // held and written back only
    std::optional<ParticlePath> effectPath;      // held and written back only
    bool isVideoSupport = false;
    std::optional<std::string> videoText;        // held and written back only

    bool operator==(const PluginResponse&) const = default;

    // Throw RecordError for text that is not JSON, not an object, or has a field of the wrong
    // kind. A fresh record is built, so on failure the caller's record is untouched.
    static PluginResponse FromJson(std::string_view text);
    static PluginResponse FromJsonValue(const nlohmann::ordered_json& value);
    std::string ToJson() const;
    nlohmann::ordered_json ToJsonValue() const;
};

}  // namespace kinora
