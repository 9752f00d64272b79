/*
 * Converts the audio tuning values to and from JSON, with the text forms wrapping the value forms;
 * the key spellings in the reader and the writer must stay identical for a saved asset to load
 * again.
 */
#include "system/host/AudioConfigData.h"

#include "system/host/RecordJson.h"

namespace kinora {

using namespace recordjson;

AudioConfigData AudioConfigData::FromJson(std::string_view text) {
    return ParseRecord<AudioConfigData>(text, "AudioConfigData");
}

AudioConfigData AudioConfigData::FromJsonValue(const Json& value) {
    RequireObject(value);
    AudioConfigData config;
    // Each field passes its own current value as the fallback, so the defaults live only in the
    // header: {"particleDefaultSpeed": 5} gives speed 5 and leaves 0.1, 1 and 10 in the others.
    config.audioBeatSensitivty = ReadSettingNumber(value, "audioBeatSensitivty", config.audioBeatSensitivty);
    config.particleDefaultSpeed = ReadSettingNumber(value, "particleDefaultSpeed", config.particleDefaultSpeed);
    config.particleSpeedMinRange = ReadSettingNumber(value, "particleSpeedMinRange", config.particleSpeedMinRange);
    config.particleSpeedMaxRange = ReadSettingNumber(value, "particleSpeedMaxRange", config.particleSpeedMaxRange);
    return config;
}

Json AudioConfigData::ToJsonValue() const {
    Json json = Json::object();
    json["audioBeatSensitivty"] = WriteNumber(audioBeatSensitivty);
    json["particleDefaultSpeed"] = WriteNumber(particleDefaultSpeed);
    json["particleSpeedMinRange"] = WriteNumber(particleSpeedMinRange);
    json["particleSpeedMaxRange"] = WriteNumber(particleSpeedMaxRange);
    return json;
}

std::string AudioConfigData::ToJson() const { return Dump(ToJsonValue(), "AudioConfigData"); }

}  // namespace kinora
