/*
 * Converts the build settings to and from JSON and supplies the desktop build's fixed settings.
 */
#include "system/host/ProjectSettingsData.h"

#include "system/host/RecordJson.h"

namespace kinora {

using namespace recordjson;

ProjectSettingsData ProjectSettingsData::DesktopDefaults() {
    ProjectSettingsData settings;
    settings.AppMode = Mode::release;
    settings.pluginClassName = "com.brq.lumereel.corex.AndroidBridge";
    settings.debugpluginClassName = "com.brq.lumereel.corex.AndroidBridge";
    return settings;
}

ProjectSettingsData ProjectSettingsData::FromJson(std::string_view text) {
    return ParseRecord<ProjectSettingsData>(text, "ProjectSettingsData");
}

ProjectSettingsData ProjectSettingsData::FromJsonValue(const Json& value) {
    RequireObject(value);
    ProjectSettingsData settings;
    if (const Json* mode = Find(value, "AppMode")) {
        // Names must match exactly and numbers are accepted too: "release" and 1 both select
        // release, while "Debug" or 2 ends in the RecordError below.
        if (*mode == "debug" || *mode == 0) {
            settings.AppMode = Mode::debug;
        } else if (*mode == "release" || *mode == 1) {
            settings.AppMode = Mode::release;
        } else {
            throw RecordError("AppMode", "expected \"debug\" or \"release\", found " + mode->dump());
        }
    }
    // The member's current value is passed as the fallback; on this new record that is the empty
    // text.
    settings.pluginClassName = ReadSettingText(value, "pluginClassName", settings.pluginClassName);
    settings.debugpluginClassName = ReadSettingText(value, "debugpluginClassName", settings.debugpluginClassName);
    return settings;
}

Json ProjectSettingsData::ToJsonValue() const {
    Json json = Json::object();
    // The mode is written as a word even if it was read as a number, so a 1 comes back as
    // "release".
    json["AppMode"] = AppMode == Mode::release ? "release" : "debug";
    json["pluginClassName"] = pluginClassName;
    json["debugpluginClassName"] = debugpluginClassName;
    return json;
}

std::string ProjectSettingsData::ToJson() const { return Dump(ToJsonValue(), "ProjectSettingsData"); }

}  // namespace kinora
