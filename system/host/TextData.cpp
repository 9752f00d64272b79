/*
 * Maps the text set to and from JSON; the FromJson and ToJson pair wraps the value functions with
 * parsing, printing and the record name for errors.
 */
#include "system/host/TextData.h"

#include "system/host/RecordJson.h"

namespace kinora {

using namespace recordjson;

TextData TextData::FromJson(std::string_view text) { return ParseRecord<TextData>(text, "TextData"); }

TextData TextData::FromJsonValue(const Json& value) {
    RequireObject(value);
    TextData record;
    record.equalizerText = ReadText(value, "equalizerText");
    // An error inside an image comes back with its position in front, such as
    // "imageList[2].fontSize".
    record.imageList = ReadRecordList<ImageList>(value, "imageList");
    return record;
}

Json TextData::ToJsonValue() const {
    Json json = Json::object();
    json["equalizerText"] = WriteText(equalizerText);
    json["imageList"] = WriteRecordList(imageList);
    return json;
}

std::string TextData::ToJson() const { return Dump(ToJsonValue(), "TextData"); }

}  // namespace kinora
