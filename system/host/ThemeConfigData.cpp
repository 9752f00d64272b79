/*
 * Converts an effect preset between JSON and a struct of plain texts. Reading starts from a new
 * preset and replaces just the fields the JSON supplies; writing puts out all eight, so text
 * written here and read back gives an equal preset.
 */
#include "system/host/ThemeConfigData.h"

#include "system/host/RecordJson.h"

namespace kinora {

using namespace recordjson;

ThemeConfigData ThemeConfigData::FromJson(std::string_view text) {
    return ParseRecord<ThemeConfigData>(text, "ThemeConfigData");
}

ThemeConfigData ThemeConfigData::FromJsonValue(const Json& value) {
    RequireObject(value);
    ThemeConfigData preset;
    // The field's present value is passed in as its own default, so the defaults stay defined in
    // one place, the struct. A missing "transitions" therefore stays "none", while the other
    // fields stay empty.
    preset.categoryParticle = ReadSettingText(value, "categoryParticle", preset.categoryParticle);
    preset.particleSFX = ReadSettingText(value, "particleSFX", preset.particleSFX);
    preset.categoryEqualizer = ReadSettingText(value, "categoryEqualizer", preset.categoryEqualizer);
    preset.equalizerSFX = ReadSettingText(value, "equalizerSFX", preset.equalizerSFX);
    preset.frame = ReadSettingText(value, "frame", preset.frame);
    preset.overlay = ReadSettingText(value, "overlay", preset.overlay);
    preset.filter = ReadSettingText(value, "filter", preset.filter);
    preset.transitions = ReadSettingText(value, "transitions", preset.transitions);
    return preset;
}

Json ThemeConfigData::ToJsonValue() const {
    Json json = Json::object();
    // These fields are not optional: an unset one is written as "" and not as null.
    json["categoryParticle"] = categoryParticle;
    json["particleSFX"] = particleSFX;
    json["categoryEqualizer"] = categoryEqualizer;
    json["equalizerSFX"] = equalizerSFX;
    json["frame"] = frame;
    json["overlay"] = overlay;
    json["filter"] = filter;
    json["transitions"] = transitions;
    return json;
}

std::string ThemeConfigData::ToJson() const { return Dump(ToJsonValue(), "ThemeConfigData"); }

}  // namespace kinora
