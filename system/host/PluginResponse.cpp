/*
 * Reads the host's theme description from JSON and writes it back, together with its equalizer,
 * particle and package parts. Reading requires an object and then fills a new record field by
 * field; writing builds an ordered object with the same keys. The nested parts have their own pair
 * of conversions. Each key is spelled once in a reader and once in a writer, and the two must
 * match for a description to survive being stored and sent again.
 */
#include "system/host/PluginResponse.h"

#include "system/host/RecordJson.h"

namespace kinora {

using namespace recordjson;

namespace {

// Works for any default-constructible type with optional text members key and tag. Equalizer and
// Particle share this code yet remain separate types, so one cannot be assigned to the other by
// mistake.
template <class Effect>
Effect ReadEffect(const Json& value) {
    RequireObject(value);
    Effect record;
    record.key = ReadText(value, "key");
    record.tag = ReadText(value, "tag");
    return record;
}

template <class Effect>
Json WriteEffect(const Effect& record) {
    Json json = Json::object();
    json["key"] = WriteText(record.key);
    json["tag"] = WriteText(record.tag);
    return json;
}

}  // namespace

Equalizer Equalizer::FromJsonValue(const Json& value) { return ReadEffect<Equalizer>(value); }
Json Equalizer::ToJsonValue() const { return WriteEffect(*this); }
Particle Particle::FromJsonValue(const Json& value) { return ReadEffect<Particle>(value); }
Json Particle::ToJsonValue() const { return WriteEffect(*this); }

ParticlePath ParticlePath::FromJsonValue(const Json& value) {
    RequireObject(value);
    ParticlePath record;
    record.path = ReadText(value, "path");
    record.isReload = ReadFlag(value, "isReload");
    return record;
}

// isReload is a plain bool, so unlike path it has no absent state: a default record is written as
// path null and isReload false.
Json ParticlePath::ToJsonValue() const {
    Json json = Json::object();
    json["path"] = WriteText(path);
    json["isReload"] = isReload;
    return json;
}

PluginResponse PluginResponse::FromJson(std::string_view text) {
    return ParseRecord<PluginResponse>(text, "PluginResponse");
}

// A new field needs a line here and one in ToJsonValue; with either missing, its value disappears
// when the theme is submitted again.
PluginResponse PluginResponse::FromJsonValue(const Json& value) {
    RequireObject(value);
    PluginResponse record;
    record.id = ReadText(value, "id");
    record.videoTheme = ReadFlag(value, "videoTheme");
    record.audiopath = ReadText(value, "audiopath");
    record.videopath = ReadText(value, "videopath");
    record.imageList = ReadRecordList<ImageList>(value, "imageList");
    record.masking = ReadTextList(value, "masking");
    record.equalizer = ReadRecord<Equalizer>(value, "equalizer");
    record.particle = ReadRecord<Particle>(value, "particle");
    record.frame = ReadText(value, "frame");
    record.filter = ReadText(value, "filter");
    record.overlay = ReadText(value, "overlay");
    record.transition = ReadText(value, "transition");
    record.speed = ReadText(value, "speed");
    record.beat = ReadText(value, "beat");
    // All six package references use the ParticlePath type, whatever effect they belong to.
    record.particlePath = ReadRecord<ParticlePath>(value, "particlePath");
    record.equalizerPath = ReadRecord<ParticlePath>(value, "equalizerPath");
    record.framePath = ReadRecord<ParticlePath>(value, "framePath");
    record.overlayPath = ReadRecord<ParticlePath>(value, "overlayPath");
    record.transitionPath = ReadRecord<ParticlePath>(value, "transitionPath");
    record.effectPath = ReadRecord<ParticlePath>(value, "effectPath");
    record.isVideoSupport = ReadFlag(value, "isVideoSupport");
    record.videoText = ReadText(value, "videoText");
    return record;
}

// Output follows the order of these assignments. Optional members go through the Write helpers,
// while the flags are assigned directly: a default record starts with id null, then videoTheme
// false.
Json PluginResponse::ToJsonValue() const {
    Json json = Json::object();
    json["id"] = WriteText(id);
    json["videoTheme"] = videoTheme;
    json["audiopath"] = WriteText(audiopath);
    json["videopath"] = WriteText(videopath);
    json["imageList"] = WriteRecordList(imageList);
    json["masking"] = WriteTextList(masking);
    json["equalizer"] = WriteRecord(equalizer);
    json["particle"] = WriteRecord(particle);
    json["frame"] = WriteText(frame);
    json["filter"] = WriteText(filter);
    json["overlay"] = WriteText(overlay);
    json["transition"] = WriteText(transition);
    json["speed"] = WriteText(speed);
    json["beat"] = WriteText(beat);
    json["particlePath"] = WriteRecord(particlePath);
    json["equalizerPath"] = WriteRecord(equalizerPath);
    json["framePath"] = WriteRecord(framePath);
    json["overlayPath"] = WriteRecord(overlayPath);
    json["transitionPath"] = WriteRecord(transitionPath);
    json["effectPath"] = WriteRecord(effectPath);
    json["isVideoSupport"] = isVideoSupport;
    json["videoText"] = WriteText(videoText);
    return json;
}

std::string PluginResponse::ToJson() const { return Dump(ToJsonValue(), "PluginResponse"); }

}  // namespace kinora
