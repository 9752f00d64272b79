/*
 * Turns JSON text into typed fields and back for the record types. Text enters through Parse, each
 * record checks itself with RequireObject, and the Read functions fetch their fields through Find,
 * which folds a missing key and null into one case. A value of the wrong kind throws a RecordError
 * carrying the key, to which callers add the outer path. The Write functions build the values that
 * Dump turns into text.
 */
#include "system/host/RecordJson.h"

#include "engine/json/JsonReader.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <cstdlib>

namespace kinora::recordjson {

const char* KindName(const Json& value) {
    switch (value.type()) {
        case Json::value_t::null: return "null";
        case Json::value_t::object: return "an object";
        case Json::value_t::array: return "a list";
        case Json::value_t::string: return "text";
        case Json::value_t::boolean: return "a flag";
        // The library stores numbers in three ways, depending on sign and fraction; messages treat
        // them as one kind.
        case Json::value_t::number_integer:
        case Json::value_t::number_unsigned:
        case Json::value_t::number_float: return "a number";
        case Json::value_t::binary: return "binary data";
        case Json::value_t::discarded: break;
    }
    return "nothing";
}

Json Parse(std::string_view text) {
    try {
        return kn::JsonReader::Parse(text);
    } catch (const kn::JsonError& error) {
        throw RecordError({}, std::string("not JSON: ") + error.what());
    }
}

// Called first by the FromJsonValue functions, so that a list or a plain text is reported as such
// instead of reading as a record with no fields.
void RequireObject(const Json& value) {
    if (!value.is_object()) throw RecordError({}, std::string("expected an object, found ") + KindName(value));
}

std::string Dump(const Json& value, std::string_view recordName) {
    try {
        // dump() checks the encoding strictly and throws on invalid UTF-8. That error does not say
        // which field was at fault, so just the record is named.
        return value.dump();
    } catch (const Json::exception& error) {
        throw RecordError({}, std::string("cannot write: ") + error.what(), std::string(recordName));
    }
}

// The result points into `object` and is valid while that value lives unchanged.
const Json* Find(const Json& object, const char* key) {
    const auto it = object.find(key);
    if (it == object.end() || it->is_null()) return nullptr;
    return &*it;
}

// An empty text is a value of its own: "" gives an optional holding "", while null gives no
// optional at all.
std::optional<std::string> ReadText(const Json& object, const char* key) {
    const Json* value = Find(object, key);
    if (value == nullptr) return std::nullopt;
    if (!value->is_string()) throw RecordError(key, std::string("expected text, found ") + KindName(*value));
    return value->get<std::string>();
}

bool ReadFlag(const Json& object, const char* key) {
    const Json* value = Find(object, key);
    if (value == nullptr) return false;
    // No conversion takes place: 1 and "true" are both refused.
    if (!value->is_boolean()) {
        throw RecordError(key, std::string("expected true or false, found ") + KindName(*value));
    }
    return value->get<bool>();
}

std::optional<std::vector<std::string>> ReadTextList(const Json& object, const char* key) {
    const Json* value = Find(object, key);
    if (value == nullptr) return std::nullopt;
    if (!value->is_array()) throw RecordError(key, std::string("expected a list, found ") + KindName(*value));
    std::vector<std::string> list;
    list.reserve(value->size());
    // Counting by index supplies the error path: for ["a", null, 3] the first two entries read as
    // "a" and "", and the third throws with the field "key[2]" when the key is "key".
    for (std::size_t i = 0; i < value->size(); ++i) {
        const Json& entry = (*value)[i];
        if (entry.is_null()) {
            list.emplace_back();
        } else if (entry.is_string()) {
            list.push_back(entry.get<std::string>());
        } else {
            throw RecordError(std::string(key) + "[" + std::to_string(i) + "]",
                              std::string("expected text, found ") + KindName(entry));
        }
    }
    return list;
}

// An empty text in the JSON replaces the default; a missing or null one does not.
std::string ReadSettingText(const Json& object, const char* key, std::string defaultValue) {
    auto text = ReadText(object, key);
    return text ? std::move(*text) : std::move(defaultValue);
}

float ReadSettingNumber(const Json& object, const char* key, float defaultValue) {
    const Json* value = Find(object, key);
    if (value == nullptr) return defaultValue;
    if (!value->is_number()) throw RecordError(key, std::string("expected a number, found ") + KindName(*value));
    const double number = value->get<double>();
    // Written as a negated "<=" so that NaN fails as well. The check comes before the cast because
    // converting a double beyond the float range is undefined: 1e39 is refused, as the largest
    // float is about 3.4e38.
    if (!(std::fabs(number) <= static_cast<double>(std::numeric_limits<float>::max()))) {
        throw RecordError(key, "number out of range: " + value->dump());
    }
    return static_cast<float>(number);
}

Json WriteText(const std::optional<std::string>& text) { return text ? Json(*text) : Json(nullptr); }

// An absent list becomes null and an empty one []. Entries that were read from null come out as
// "", so such a list does not return to its first form.
Json WriteTextList(const std::optional<std::vector<std::string>>& list) {
    if (!list) return Json(nullptr);
    Json array = Json::array();
    for (const auto& entry : *list) array.push_back(entry);
    return array;
}

// Casting 0.1f straight to double would show the float's rounding error. Going through text gives
// "0.1", which strtod reads as the double nearest to 0.1.
Json WriteNumber(float value) {
    char buffer[64];
    // to_chars writes no terminator, so one byte is held back for the zero that strtod needs.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer - 1, value);
    *result.ptr = '\0';
    return Json(std::strtod(buffer, nullptr));
}

}  // namespace kinora::recordjson
