#pragma once
// Reading and writing the fields of the JSON records, shared by every record of this folder.
// Reading: a missing key and JSON null both read as the empty value (no text, false, no list,
// no record); any other value of the wrong kind throws RecordError naming the field.
// Writing: the caller adds every field in its listed order; empty values become JSON null.
#include "system/host/RecordError.h"

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kinora::recordjson {

using Json = nlohmann::ordered_json;

// "text", "number", "list", ... for messages.
const char* KindName(const Json& value);

// The JSON value of `text`, through the engine's bounded reader (nesting at most
// kn::JsonReader::kDefaultMaxDepth levels, objects built in linear time); throws RecordError.
Json Parse(std::string_view text);
// Parses `text` into a record through T::FromJsonValue; every failure becomes a RecordError
// naming `recordName`.
void RequireObject(const Json& value);
// Compact text; throws RecordError when a text field holds bytes that are not UTF-8.
std::string Dump(const Json& value, std::string_view recordName);

template <class T>
T ParseRecord(std::string_view text, std::string_view recordName) {
    try {
        return T::FromJsonValue(Parse(text));
    } catch (const RecordError& error) {
        throw error.InRecord(recordName);
    }
}

// The value under `key`, or nullptr when it is missing or null.
const Json* Find(const Json& object, const char* key);

std::optional<std::string> ReadText(const Json& object, const char* key);
bool ReadFlag(const Json& object, const char* key);
// A null entry reads as the empty text: a list entry has no "absent" of its own.
std::optional<std::vector<std::string>> ReadTextList(const Json& object, const char* key);

template <class T>
std::optional<T> ReadRecord(const Json& object, const char* key) {
    const Json* value = Find(object, key);
    if (value == nullptr) return std::nullopt;
    try {
        return T::FromJsonValue(*value);
    } catch (const RecordError& error) {
        throw error.Within(key);
    }
}

// A null entry reads as an empty record.
template <class T>
std::optional<std::vector<T>> ReadRecordList(const Json& object, const char* key) {
    const Json* value = Find(object, key);
    if (value == nullptr) return std::nullopt;
    if (!value->is_array()) {
        throw RecordError(key, std::string("expected a list, found ") + KindName(*value));
    }
    std::vector<T> list;
    list.reserve(value->size());
    for (std::size_t i = 0; i < value->size(); ++i) {
        const Json& entry = (*value)[i];
        if (entry.is_null()) {
            list.emplace_back();
            continue;
        }
        try {
            list.push_back(T::FromJsonValue(entry));
        } catch (const RecordError& error) {
            throw error.Within(std::string(key) + "[" + std::to_string(i) + "]");
        }
    }
    return list;
}

// Settings assets always carry a value: a missing or null key keeps the asset's default.
std::string ReadSettingText(const Json& object, const char* key, std::string defaultValue);
float ReadSettingNumber(const Json& object, const char* key, float defaultValue);

Json WriteText(const std::optional<std::string>& text);
Json WriteTextList(const std::optional<std::vector<std::string>>& list);
// The shortest decimal that reads back as `value` (0.1f is written 0.1, not 0.10000000149).
Json WriteNumber(float value);

template <class T>
Json WriteRecord(const std::optional<T>& record) {
    return record ? record->ToJsonValue() : Json(nullptr);
}

template <class T>
Json WriteRecordList(const std::optional<std::vector<T>>& list) {
    if (!list) return Json(nullptr);
    Json array = Json::array();
    for (const T& entry : *list) array.push_back(entry.ToJsonValue());
    return array;
}

}  // namespace kinora::recordjson
