/*
 * Converts the record to and from JSON through one set of three keys, so a key renamed in
 * FromJsonValue must be renamed in ToJsonValue too.
 */
#include "system/host/VideoData.h"

#include "system/host/RecordJson.h"

namespace kinora {

using namespace recordjson;

VideoData VideoData::FromJson(std::string_view text) { return ParseRecord<VideoData>(text, "VideoData"); }

VideoData VideoData::FromJsonValue(const Json& value) {
    RequireObject(value);
    VideoData record;
    record.videoPath = ReadText(value, "videoPath");
    record.audioPath = ReadText(value, "audioPath");
    record.isOrientationEnable = ReadFlag(value, "isOrientationEnable");
    return record;
}

Json VideoData::ToJsonValue() const {
    Json json = Json::object();
    // The JSON type is nlohmann's ordered one, so the keys come out in the order assigned here.
    json["videoPath"] = WriteText(videoPath);
    json["audioPath"] = WriteText(audioPath);
    json["isOrientationEnable"] = isOrientationEnable;
    return json;
}

std::string VideoData::ToJson() const { return Dump(ToJsonValue(), "VideoData"); }

}  // namespace kinora
