// Every JSON record of the host protocol and the settings assets, read from any bytes: a read
// either gives a record or throws RecordError, never anything else. A record that was read is
// written, read back and written again: both readings are equal and both writings the same
// text (a text field holding bytes that are not UTF-8 may refuse to be written, as documented).
// The engine's JSON reader itself is checked the same way.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/json/JsonReader.h"
#include "fuzz/FuzzSupport.h"
#include "system/host/AudioConfigData.h"
#include "system/host/ImageList.h"
#include "system/host/PluginResponse.h"
#include "system/host/ProjectSettingsData.h"
#include "system/host/RecordError.h"
#include "system/host/TextData.h"
#include "system/host/ThemeConfig.h"
#include "system/host/ThemeConfigData.h"
#include "system/host/VideoData.h"

namespace {

using kinora::RecordError;
using kinora::fuzz::Check;

template <class Record>
void RoundTrip(std::string_view text, const char* name) {
    Record first;
    try {
        first = Record::FromJson(text);
    } catch (const RecordError&) {
        return;
    }
    std::string written;
    try {
        written = first.ToJson();
    } catch (const RecordError&) {
        return;  // text that is not UTF-8 cannot be written
    }
    Record second;
    try {
        second = Record::FromJson(written);
    } catch (const RecordError& error) {
        kinora::fuzz::Finding(std::string(name) + ": its own writing does not read back: " + error.what());
    }
    Check(second == first, std::string(name) + ": read back differs");
    Check(second.ToJson() == written, std::string(name) + ": written twice differs");
}

void JsonRoundTrip(std::string_view text) {
    nlohmann::ordered_json value;
    try {
        value = kn::JsonReader::Parse(text);
    } catch (const kn::JsonError&) {
        return;
    }
    std::string written;
    try {
        written = value.dump();
    } catch (const nlohmann::json::exception& error) {
        kinora::fuzz::Finding(std::string("JSON that was read cannot be written: ") + error.what());
    }
    try {
        Check(kn::JsonReader::Parse(written) == value, "JSON read back differs");
    } catch (const kn::JsonError& error) {
        kinora::fuzz::Finding(std::string("written JSON does not read back: ") + error.what());
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    JsonRoundTrip(text);
    RoundTrip<kinora::PluginResponse>(text, "PluginResponse");
    RoundTrip<kinora::ThemeConfig>(text, "ThemeConfig");
    RoundTrip<kinora::TextData>(text, "TextData");
    RoundTrip<kinora::VideoData>(text, "VideoData");
    RoundTrip<kinora::ImageList>(text, "ImageList");
    RoundTrip<kinora::ProjectSettingsData>(text, "ProjectSettingsData");
    RoundTrip<kinora::ThemeConfigData>(text, "ThemeConfigData");
    RoundTrip<kinora::AudioConfigData>(text, "AudioConfigData");
    return 0;
}
