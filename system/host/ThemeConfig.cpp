/*
 * Converts the effect catalogue and its two nested record types between JSON and structs. Reading
 * goes from the outside in: ThemeConfig reads lists of Datum2 or ParticleModel, and ParticleModel
 * reads its own list of Datum2. Each level checks that it was given an object and fills a fresh
 * record, so an error at any depth leaves no half-read result with the caller.
 */
#include "system/host/ThemeConfig.h"

#include "system/host/RecordJson.h"

namespace kinora {

using namespace recordjson;

Datum2 Datum2::FromJsonValue(const Json& value) {
    RequireObject(value);
    Datum2 record;
    record.key = ReadText(value, "key");
    return record;
}

Json Datum2::ToJsonValue() const {
    Json json = Json::object();
    json["key"] = WriteText(key);
    return json;
}

ParticleModel ParticleModel::FromJsonValue(const Json& value) {
    RequireObject(value);
    ParticleModel record;
    // Errors collect their path level by level: a wrong "key" becomes "data[0].key" here and
    // "equalizerModel[1].data[0].key" in ThemeConfig.
    record.data = ReadRecordList<Datum2>(value, "data");
    record.tagName = ReadText(value, "tagName");
    return record;
}

Json ParticleModel::ToJsonValue() const {
    Json json = Json::object();
    json["data"] = WriteRecordList(data);
    json["tagName"] = WriteText(tagName);
    return json;
}

ThemeConfig ThemeConfig::FromJson(std::string_view text) { return ParseRecord<ThemeConfig>(text, "ThemeConfig"); }

ThemeConfig ThemeConfig::FromJsonValue(const Json& value) {
    RequireObject(value);
    ThemeConfig record;
    record.equalizerModel = ReadRecordList<ParticleModel>(value, "equalizerModel");
    record.frames = ReadRecordList<Datum2>(value, "frames");
    record.imageTransitions = ReadRecordList<Datum2>(value, "imageTransitions");
    record.mediaEffect = ReadRecordList<Datum2>(value, "mediaEffect");
    record.overlays = ReadRecordList<Datum2>(value, "overlays");
    record.particleModel = ReadRecordList<ParticleModel>(value, "particleModel");
    return record;
}

Json ThemeConfig::ToJsonValue() const {
    // The JSON type keeps insertion order, so the order of these assignments is the order of the
    // keys in the text.
    Json json = Json::object();
    json["equalizerModel"] = WriteRecordList(equalizerModel);
    json["frames"] = WriteRecordList(frames);
    json["imageTransitions"] = WriteRecordList(imageTransitions);
    json["mediaEffect"] = WriteRecordList(mediaEffect);
    json["overlays"] = WriteRecordList(overlays);
    json["particleModel"] = WriteRecordList(particleModel);
    return json;
}

std::string ThemeConfig::ToJson() const { return Dump(ToJsonValue(), "ThemeConfig"); }

}  // namespace kinora
