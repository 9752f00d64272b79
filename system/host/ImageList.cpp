/*
 * Converts one slideshow image record between JSON text, a JSON value and the struct, with the
 * same seven keys in both directions.
 */
#include "system/host/ImageList.h"

#include "system/host/RecordJson.h"

namespace kinora {

using namespace recordjson;

ImageList ImageList::FromJson(std::string_view text) { return ParseRecord<ImageList>(text, "ImageList"); }

ImageList ImageList::FromJsonValue(const Json& value) {
    RequireObject(value);
    ImageList record;
    record.url = ReadText(value, "url");
    record.text = ReadText(value, "text");
    record.x = ReadText(value, "x");
    record.y = ReadText(value, "y");
    record.fontName = ReadText(value, "fontName");
    record.fontSize = ReadText(value, "fontSize");
    record.fontColor = ReadText(value, "fontColor");
    return record;
}

// The ordered JSON type keeps insertion order, so the sequence here is the sequence in the output.
// A field added to the struct needs a line here and one in FromJsonValue, or it is lost on a round
// trip.
Json ImageList::ToJsonValue() const {
    Json json = Json::object();
    json["url"] = WriteText(url);
    json["text"] = WriteText(text);
    json["x"] = WriteText(x);
    json["y"] = WriteText(y);
    json["fontName"] = WriteText(fontName);
    json["fontSize"] = WriteText(fontSize);
    json["fontColor"] = WriteText(fontColor);
    return json;
}

std::string ImageList::ToJson() const { return Dump(ToJsonValue(), "ImageList"); }

}  // namespace kinora
