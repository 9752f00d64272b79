#pragma once
// The build settings asset: debug or release behaviour and the host bridge class of each.
// Shared, read-only at run time, by the bridge, the start scene, the video player and the
// effect package loaders.
#include <nlohmann/json_fwd.hpp>

#include <string>
#include <string_view>

namespace kinora {

struct ProjectSettingsData {
    enum class Mode { debug = 0, release = 1 };

    // A newly created asset: debug mode, no class names.
    Mode AppMode = Mode::debug;
    std::string pluginClassName;       // bridge class in release builds
    std::string debugpluginClassName;  // bridge class in debug builds

    bool operator==(const ProjectSettingsData&) const = default;

    // The host bridge class of this build mode: pluginClassName in release, debugpluginClassName
    // in debug.
    const std::string& BridgeClassName() const {
        return AppMode == Mode::release ? pluginClassName : debugpluginClassName;
    }

    // The desktop build's asset: release behaviour (effect packages from the paths the host
    // sends, the theme loading sequence at start-up). The desktop host answers to the Android
    // bridge's class name in both modes, so scripts and logs read the same on either platform.
    static ProjectSettingsData DesktopDefaults();

    // JSON form of the asset: {"AppMode":"release","pluginClassName":…,"debugpluginClassName":…}.
    // AppMode reads as "debug"/"release" or 0/1; missing or null fields keep the new-asset
    // defaults. Throws RecordError.
    static ProjectSettingsData FromJson(std::string_view text);
    static ProjectSettingsData FromJsonValue(const nlohmann::ordered_json& value);
    std::string ToJson() const;
    nlohmann::ordered_json ToJsonValue() const;
};

}  // namespace kinora
