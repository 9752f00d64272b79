/*
 * Checks how the host's data records turn into JSON text and back. Sample builders and
 * hand-written JSON constants come in matching pairs, and ExpectRoundTrip compares the two in both
 * directions. Later tests feed FromJson partial, reordered, oversized or malformed text and look
 * either at the record it returns or at the RecordError it throws. A recurring point is the
 * difference between a value that is absent, written as null, and one that is present but empty,
 * such as "" or []. The tests share no mutable state, so their order does not matter.
 */
#include "system/host/AudioConfigData.h"
#include "system/host/PluginResponse.h"
#include "system/host/ProjectSettingsData.h"
#include "system/host/RecordError.h"
#include "system/host/TextData.h"
#include "system/host/ThemeConfig.h"
#include "system/host/ThemeConfigData.h"
#include "system/host/VideoData.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

using namespace kinora;

namespace {

// The seven initialisers follow the member order url, text, x, y, fontName, fontSize, fontColor,
// the same order in which the JSON is written. Image("1") has the url /img/1.jpg and the text
// "caption 1", which is what kImage1 spells out, so a change here must be made there too.
ImageList Image(const std::string& n) {
    return ImageList{"/img/" + n + ".jpg", "caption " + n, "left", "Bottom", "exo", "12.5", "#FF00AA"};
}

// Gives a value to each field that FullResponseJson lists, and that text has to be changed
// together with this function. The strings differ from one another and the flags are mixed, so a
// field that is skipped or swapped with a neighbour shows up as a difference.
PluginResponse FullResponse() {
    PluginResponse r;
    r.id = "theme-7";
    r.videoTheme = true;
    r.audiopath = "/music/a.mp3";
    r.videopath = "/video/v.mp4";
    r.imageList = std::vector<ImageList>{Image("1"), Image("2")};
    r.masking = std::vector<std::string>{"fade", "zoom"};
    r.equalizer = Equalizer{"eq3", "bars"};
    r.particle = Particle{"snow", "winter"};
    r.frame = "gold";
    r.filter = "vintage";
    r.overlay = "dust";
    r.transition = "slide";
    r.speed = "4.5";
    r.beat = "0.25";
    r.particlePath = ParticlePath{"/p/particles.pkg", true};
    r.equalizerPath = ParticlePath{"/p/eq.pkg", false};
    r.framePath = ParticlePath{"/p/frames.pkg", true};
    r.overlayPath = ParticlePath{"/p/overlays.pkg", false};
    r.transitionPath = ParticlePath{"/p/transitions.pkg", true};
    r.effectPath = ParticlePath{"/p/effects.pkg", true};
    r.isVideoSupport = true;
    r.videoText = "some video text";
    return r;
}

const char* const kImage1 =
    R"({"url":"/img/1.jpg","text":"caption 1","x":"left","y":"Bottom","fontName":"exo","fontSize":"12.5","fontColor":"#FF00AA"})";
const char* const kImage2 =
    R"({"url":"/img/2.jpg","text":"caption 2","x":"left","y":"Bottom","fontName":"exo","fontSize":"12.5","fontColor":"#FF00AA"})";

std::string FullResponseJson() {
    return std::string(R"({"id":"theme-7","videoTheme":true,"audiopath":"/music/a.mp3","videopath":"/video/v.mp4",)") +
           R"("imageList":[)" + kImage1 + "," + kImage2 + "]," +
           R"("masking":["fade","zoom"],"equalizer":{"key":"eq3","tag":"bars"},"particle":{"key":"snow","tag":"winter"},)"
           R"("frame":"gold","filter":"vintage","overlay":"dust","transition":"slide","speed":"4.5","beat":"0.25",)"
           R"("particlePath":{"path":"/p/particles.pkg","isReload":true},"equalizerPath":{"path":"/p/eq.pkg","isReload":false},)"
           R"("framePath":{"path":"/p/frames.pkg","isReload":true},"overlayPath":{"path":"/p/overlays.pkg","isReload":false},)"
           R"("transitionPath":{"path":"/p/transitions.pkg","isReload":true},"effectPath":{"path":"/p/effects.pkg","isReload":true},)"
           R"("isVideoSupport":true,"videoText":"some video text"})";
}

// A field that holds nothing is still written, as null, so the text has the full set of keys. The
// two plain flags have no absent state and appear as false.
const char* const kEmptyResponseJson =
    R"({"id":null,"videoTheme":false,"audiopath":null,"videopath":null,"imageList":null,"masking":null,)"
    R"("equalizer":null,"particle":null,"frame":null,"filter":null,"overlay":null,"transition":null,"speed":null,)"
    R"("beat":null,"particlePath":null,"equalizerPath":null,"framePath":null,"overlayPath":null,"transitionPath":null,)"
    R"("effectPath":null,"isVideoSupport":false,"videoText":null})";

ThemeConfig FullConfig() {
    ThemeConfig c;
    c.equalizerModel = std::vector<ParticleModel>{{std::vector<Datum2>{{"eq1"}, {"eq2"}}, "Bars"}, {std::nullopt, std::nullopt}};
    c.frames = std::vector<Datum2>{{"gold"}};
    c.imageTransitions = std::vector<Datum2>{{"fade"}, {std::nullopt}};
    c.mediaEffect = std::vector<Datum2>{{"vintage"}};
    // An empty list that has been set is written as []; left unset, the field would give null as
    // in kEmptyConfigJson.
    c.overlays = std::vector<Datum2>{};
    c.particleModel = std::vector<ParticleModel>{{std::vector<Datum2>{{"snow"}}, "winter"}};
    return c;
}

const char* const kFullConfigJson =
    R"({"equalizerModel":[{"data":[{"key":"eq1"},{"key":"eq2"}],"tagName":"Bars"},{"data":null,"tagName":null}],)"
    R"("frames":[{"key":"gold"}],"imageTransitions":[{"key":"fade"},{"key":null}],"mediaEffect":[{"key":"vintage"}],)"
    R"("overlays":[],"particleModel":[{"data":[{"key":"snow"}],"tagName":"winter"}]})";
const char* const kEmptyConfigJson =
    R"({"equalizerModel":null,"frames":null,"imageTransitions":null,"mediaEffect":null,"overlays":null,"particleModel":null})";

// Writes the exact text, and reading that text gives the record back.
template <class Record>
void ExpectRoundTrip(const Record& record, const std::string& json) {
    // A text comparison makes key order, number format and the absence of spaces part of the
    // contract; comparing parsed values would let a reordered key pass.
    EXPECT_EQ(record.ToJson(), json);
    EXPECT_EQ(Record::FromJson(json), record);
}

TEST(Records, FullAndEmptyRecordsWriteEveryFieldInOrder) {
    ExpectRoundTrip(FullResponse(), FullResponseJson());
    ExpectRoundTrip(PluginResponse{}, kEmptyResponseJson);
    ExpectRoundTrip(FullConfig(), kFullConfigJson);
    ExpectRoundTrip(ThemeConfig{}, kEmptyConfigJson);

    TextData text{"Happy birthday", std::vector<ImageList>{Image("1"), Image("2")}};
    ExpectRoundTrip(text, std::string(R"({"equalizerText":"Happy birthday","imageList":[)") + kImage1 + "," + kImage2 + "]}");
    ExpectRoundTrip(TextData{}, R"({"equalizerText":null,"imageList":null})");
    ExpectRoundTrip(Image("1"), kImage1);
    ExpectRoundTrip(ImageList{}, R"({"url":null,"text":null,"x":null,"y":null,"fontName":null,"fontSize":null,"fontColor":null})");

    ExpectRoundTrip(VideoData{"/v.mp4", "", true}, R"({"videoPath":"/v.mp4","audioPath":"","isOrientationEnable":true})");
    ExpectRoundTrip(VideoData{}, R"({"videoPath":null,"audioPath":null,"isOrientationEnable":false})");
}

TEST(Records, SettingsAssetsWriteEveryFieldInOrder) {
    ExpectRoundTrip(ProjectSettingsData{ProjectSettingsData::Mode::release, "a.B", "c.D"},
                    R"({"AppMode":"release","pluginClassName":"a.B","debugpluginClassName":"c.D"})");
    ExpectRoundTrip(ProjectSettingsData{}, R"({"AppMode":"debug","pluginClassName":"","debugpluginClassName":""})");
    ExpectRoundTrip(ThemeConfigData{"winter", "snow", "bars", "eq3", "gold", "dust", "vintage", "fade"},
                    R"({"categoryParticle":"winter","particleSFX":"snow","categoryEqualizer":"bars","equalizerSFX":"eq3",)"
                    R"("frame":"gold","overlay":"dust","filter":"vintage","transitions":"fade"})");
    ExpectRoundTrip(ThemeConfigData{},
                    R"({"categoryParticle":"","particleSFX":"","categoryEqualizer":"","equalizerSFX":"","frame":"",)"
                    R"("overlay":"","filter":"","transitions":"none"})");
    // Floats are written with a decimal point even when they are whole, so 0.0f gives 0.0 and
    // 20.0f gives 20.0.
    ExpectRoundTrip(AudioConfigData{0.5f, 2.25f, 0.0f, 20.0f},
                    R"({"audioBeatSensitivty":0.5,"particleDefaultSpeed":2.25,"particleSpeedMinRange":0.0,)"
                    R"("particleSpeedMaxRange":20.0})");
    // 0.1f has no exact binary form; widened to a double it is about 0.100000001, so the text 0.1
    // comes out only if the writer works at float precision.
    ExpectRoundTrip(AudioConfigData{},
                    R"({"audioBeatSensitivty":0.1,"particleDefaultSpeed":3.0,"particleSpeedMinRange":1.0,)"
                    R"("particleSpeedMaxRange":10.0})");
}

TEST(Records, NewSettingsAssetsCarryTheirDefaults) {
    const AudioConfigData audio;
    EXPECT_FLOAT_EQ(audio.audioBeatSensitivty, 0.1f);
    EXPECT_FLOAT_EQ(audio.particleDefaultSpeed, 3.0f);
    EXPECT_FLOAT_EQ(audio.particleSpeedMinRange, 1.0f);
    EXPECT_FLOAT_EQ(audio.particleSpeedMaxRange, 10.0f);
    EXPECT_EQ(ThemeConfigData{}.transitions, "none");
    // A key that is missing keeps the default of its member, not zero, and a whole number is
    // accepted for a float: only the speed changes, from 3 to 4.
    EXPECT_EQ(AudioConfigData::FromJson(R"({"particleDefaultSpeed":4})"), (AudioConfigData{0.1f, 4.0f, 1.0f, 10.0f}));
    EXPECT_EQ(ThemeConfigData::FromJson(R"({"frame":"gold","transitions":null})").transitions, "none");

    const auto desktop = ProjectSettingsData::DesktopDefaults();
    EXPECT_EQ(desktop.AppMode, ProjectSettingsData::Mode::release);
    EXPECT_EQ(desktop.pluginClassName, "com.brq.lumereel.corex.AndroidBridge");
    EXPECT_EQ(desktop.debugpluginClassName, "com.brq.lumereel.corex.AndroidBridge");
    // The numeric values count because the reader accepts the mode as a number as well as a name:
    // 1 reads as release and 0 as debug.
    EXPECT_EQ(static_cast<int>(ProjectSettingsData::Mode::debug), 0);
    EXPECT_EQ(static_cast<int>(ProjectSettingsData::Mode::release), 1);
    EXPECT_EQ(ProjectSettingsData::FromJson(R"({"AppMode":1})").AppMode, ProjectSettingsData::Mode::release);
    EXPECT_EQ(ProjectSettingsData::FromJson(R"({"AppMode":0})").AppMode, ProjectSettingsData::Mode::debug);
}

TEST(Records, ReadingIgnoresUnknownKeysAndTakesAnyOrder) {
    const auto response = PluginResponse::FromJson(
        R"({"extra":{"deep":[1,2]},"videoText":"v","id":"9","equalizer":{"tag":"t","color":"red","key":"k"},)"
        R"("imageList":[{"url":"/a.jpg","rotation":90}],"isVideoSupport":true,"unknownFlag":false})");
    PluginResponse expected;
    expected.id = "9";
    expected.imageList = std::vector<ImageList>{ImageList{"/a.jpg"}};
    expected.equalizer = Equalizer{"k", "t"};
    expected.isVideoSupport = true;
    expected.videoText = "v";
    EXPECT_EQ(response, expected);

    const auto config = ThemeConfig::FromJson(R"({"version":3,"frames":[{"key":"gold","thumb":"x.png"}]})");
    EXPECT_EQ(config.frames, (std::vector<Datum2>{{"gold"}}));
    EXPECT_EQ(VideoData::FromJson(R"({"videoPath":"/v","size":12})"), (VideoData{"/v", std::nullopt, false}));
}

TEST(Records, NullAndMissingKeysReadAsEmpty) {
    EXPECT_EQ(PluginResponse::FromJson("{}"), PluginResponse{});
    EXPECT_EQ(PluginResponse::FromJson(kEmptyResponseJson), PluginResponse{});
    EXPECT_EQ(ThemeConfig::FromJson(kEmptyConfigJson), ThemeConfig{});
    EXPECT_EQ(TextData::FromJson(R"({"equalizerText":null})"), TextData{});
    EXPECT_EQ(VideoData::FromJson(R"({"isOrientationEnable":null})"), VideoData{});
    // Nested nulls: a record's fields and entries of lists.
    const auto response = PluginResponse::FromJson(
        R"({"particlePath":{"path":null,"isReload":null},"imageList":[null,{"url":null}],"masking":["fade",null]})");
    // An object whose members are null still counts as present: the result is an empty
    // ParticlePath with its flag false, not an absent one.
    EXPECT_EQ(response.particlePath, ParticlePath{});
    // A null entry keeps its place as an empty record, so the list has two items and later indexes
    // do not shift.
    EXPECT_EQ(response.imageList, (std::vector<ImageList>{ImageList{}, ImageList{}}));
    // The entries here are plain strings with no absent state, so null becomes "" and the length
    // stays at two.
    EXPECT_EQ(response.masking, (std::vector<std::string>{"fade", ""}));
    // The empty text is a value, kept apart from absent.
    EXPECT_EQ(PluginResponse::FromJson(R"({"id":""})").id, std::string());
}

TEST(Records, EmptyMaskingIsAnEmptyListNotAbsent) {
    const auto empty = PluginResponse::FromJson(R"({"masking":[]})");
    ASSERT_TRUE(empty.masking.has_value());
    EXPECT_TRUE(empty.masking->empty());
    EXPECT_FALSE(PluginResponse::FromJson("{}").masking.has_value());
    EXPECT_NE(empty.ToJson().find(R"("masking":[])"), std::string::npos);
}

TEST(Records, PassThroughFieldsAreWrittenBackUnchanged) {
    const std::string in =
        R"({"transitionPath":{"path":"/t/ü.pkg","isReload":true},"effectPath":{"path":"","isReload":false},)"
        R"("videoText":"line 1\nline \"2\" \u00e9"})";
    const auto response = PluginResponse::FromJson(in);
    // Reads, writes and reads again, so a field that the reader takes but the writer drops or
    // alters would make the two records differ.
    const auto again = PluginResponse::FromJson(response.ToJson());
    EXPECT_EQ(again, response);
    EXPECT_EQ(again.transitionPath, (ParticlePath{"/t/ü.pkg", true}));
    EXPECT_EQ(again.effectPath, (ParticlePath{"", false}));
    EXPECT_EQ(again.videoText, "line 1\nline \"2\" é");
    const std::string out = response.ToJson();
    EXPECT_NE(out.find(R"("transitionPath":{"path":"/t/ü.pkg","isReload":true},"effectPath":{"path":"","isReload":false})"),
              std::string::npos)
        << out;
}

TEST(Records, TextSetWithoutImagesWritesImageListAsNull) {
    TextData text;
    text.equalizerText = "hello";
    EXPECT_EQ(text.ToJson(), R"({"equalizerText":"hello","imageList":null})");
    text.imageList = std::vector<ImageList>{};
    EXPECT_EQ(text.ToJson(), R"({"equalizerText":"hello","imageList":[]})");
}

struct BadInput {
    const char* json;
    const char* field;  // path named by the error; empty for the record as a whole
};

// Every kind of unreadable theme description throws RecordError naming the field, and the
// record the caller held stays exactly as it was.
TEST(Records, UnreadableInputThrowsAndAssignsNothing) {
    // The first seven inputs are either not valid JSON or hold something other than an object at
    // the top, so no field can be named. In the others the path joins members with dots and counts
    // list entries from zero: in the fontSize case the first image is fine and the second holds a
    // number, hence imageList[1].fontSize.
    const BadInput cases[] = {
        {"", ""},
        {"not json", ""},
        {R"({"id":"1",)", ""},
        {"[1,2]", ""},
        {"42", ""},
        {"\"text\"", ""},
        {"null", ""},
        {R"({"id":7})", "id"},
        {R"({"videoTheme":"true"})", "videoTheme"},
        {R"({"videoTheme":1})", "videoTheme"},
        {R"({"imageList":{"url":"a"}})", "imageList"},
        {R"({"imageList":[{"url":"a"},{"fontSize":12}]})", "imageList[1].fontSize"},
        {R"({"imageList":["a.jpg"]})", "imageList[0]"},
        {R"({"masking":"fade"})", "masking"},
        {R"({"masking":["fade",3]})", "masking[1]"},
        {R"({"equalizer":"eq"})", "equalizer"},
        {R"({"particle":{"key":["a"]}})", "particle.key"},
        {R"({"particlePath":{"path":"/p","isReload":"yes"}})", "particlePath.isReload"},
        {R"({"speed":4.5})", "speed"},
        {R"({"beat":true})", "beat"},
        {R"({"videoText":{}})", "videoText"},
    };
    const PluginResponse original = FullResponse();
    for (const BadInput& bad : cases) {
        PluginResponse held = original;
        try {
            // The exception leaves FromJson before the assignment can begin, which is why held
            // must still equal original afterwards. If nothing is thrown, the next line records
            // the failure and the loop goes on.
            held = PluginResponse::FromJson(bad.json);
            ADD_FAILURE() << "accepted " << bad.json;
        } catch (const RecordError& error) {
            EXPECT_EQ(error.Field(), bad.field) << bad.json << " → " << error.what();
            EXPECT_EQ(error.Record(), "PluginResponse");
            EXPECT_NE(std::string(error.what()).find("PluginResponse"), std::string::npos);
        }
        EXPECT_EQ(held, original) << bad.json;
    }
}

TEST(Records, EveryRecordRejectsWrongShapes) {
    EXPECT_THROW(ThemeConfig::FromJson(R"({"frames":[{"key":1}]})"), RecordError);
    EXPECT_THROW(ThemeConfig::FromJson(R"({"particleModel":[{"data":{}}]})"), RecordError);
    EXPECT_THROW(ThemeConfig::FromJson("[]"), RecordError);
    EXPECT_THROW(TextData::FromJson(R"({"equalizerText":5})"), RecordError);
    EXPECT_THROW(TextData::FromJson("{"), RecordError);
    EXPECT_THROW(VideoData::FromJson(R"({"isOrientationEnable":"false"})"), RecordError);
    // Mode names are matched by exact case, so "Release" is refused, and the number 2 is refused
    // because the modes stop at 1.
    EXPECT_THROW(ProjectSettingsData::FromJson(R"({"AppMode":"Release"})"), RecordError);
    EXPECT_THROW(ProjectSettingsData::FromJson(R"({"AppMode":2})"), RecordError);
    EXPECT_THROW(AudioConfigData::FromJson(R"({"particleDefaultSpeed":"3"})"), RecordError);
    // 1e300 is a valid double but lies far above the largest float, about 3.4e38, so it is refused
    // rather than becoming infinity.
    EXPECT_THROW(AudioConfigData::FromJson(R"({"particleSpeedMaxRange":1e300})"), RecordError);
    EXPECT_THROW(ThemeConfigData::FromJson(R"({"transitions":1})"), RecordError);
    try {
        // The first model has no data and is accepted as such; the wrong value is the second key
        // of the second model, which gives index 1 twice. The whole message is compared here,
        // including what was expected and what was found.
        ThemeConfig::FromJson(R"({"equalizerModel":[{"tagName":"a"},{"data":[{"key":"x"},{"key":false}]}]})");
        ADD_FAILURE();
    } catch (const RecordError& error) {
        EXPECT_EQ(error.Field(), "equalizerModel[1].data[1].key");
        EXPECT_EQ(std::string(error.what()), "ThemeConfig field equalizerModel[1].data[1].key: expected text, found a flag");
    }
}

// Unknown keys are ignored, but their values are still read: a value nested tens of thousands
// of levels deep must fail the record with a clear reason, not overflow the stack.
TEST(Records, DeepNestingFailsEveryRecordWithAReason) {
    std::string deep;
    // Each round opens an object and an array, so 70,000 rounds give 140,000 levels; the second
    // loop closes them in the opposite order, array first.
    for (int i = 0; i < 70000; ++i) deep += "{\"a\":[";
    deep += "1";
    for (int i = 0; i < 70000; ++i) deep += "]}";
    // The text carries a known key for each of the four records, so that apart from the junk value
    // it would be readable by all of them.
    const std::string text = R"({"id":"x","junk":)" + deep + R"(,"videoPath":"/v","frames":[],"imageList":[]})";
    const auto check = [&](const char* record, auto parse) {
        try {
            parse(text);
            ADD_FAILURE() << record << " accepted";
        } catch (const RecordError& error) {
            EXPECT_EQ(error.Record(), record);
            EXPECT_NE(std::string(error.what()).find("nested deeper than"), std::string::npos) << error.what();
        }
    };
    check("PluginResponse", [](const std::string& t) { return PluginResponse::FromJson(t); });
    check("ThemeConfig", [](const std::string& t) { return ThemeConfig::FromJson(t); });
    check("TextData", [](const std::string& t) { return TextData::FromJson(t); });
    check("VideoData", [](const std::string& t) { return VideoData::FromJson(t); });
    // A few levels of unknown nesting are fine.
    EXPECT_EQ(PluginResponse::FromJson(R"({"junk":[[[{"a":{"b":[1]}}]]],"id":"x"})").id, "x");
}

// 100,000 unknown keys around the known ones: read in one pass (key-by-key insertion into the
// order-keeping object took about 30 s), and the known fields are found wherever they sit.
TEST(Records, ARecordWithAHundredThousandKeysIsReadInOnePass) {
    std::string text = R"({"id":"first")";
    for (int i = 0; i < 50000; ++i) text += ",\"k" + std::to_string(i) + "\":" + std::to_string(i);
    text += R"(,"frame":"gold")";
    for (int i = 50000; i < 100000; ++i) text += ",\"k" + std::to_string(i) + "\":\"v\"";
    // The id appears a second time at the very end, so it is read correctly only if the reader
    // goes through to the last key.
    text += R"(,"id":"last","transition":"fade"})";
    // The steady clock cannot be set back or forward while the test runs. The limit of five
    // seconds leaves room for a slow machine, yet stays well under the thirty that key-by-key
    // insertion needed.
    const auto start = std::chrono::steady_clock::now();
    const PluginResponse response = PluginResponse::FromJson(text);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_EQ(response.id, "last") << "a repeated key reads its last value";
    EXPECT_EQ(response.frame, "gold");
    EXPECT_EQ(response.transition, "fade");
    EXPECT_LT(seconds, 5.0) << "far beyond one pass";
}

TEST(Records, WritingTextThatIsNotUtf8Throws) {
    TextData text;
    // The byte 0xff occurs nowhere in valid UTF-8. The space after it also ends the hex escape,
    // which would otherwise swallow following hex digits such as the b of "byte".
    text.equalizerText = std::string("bad \xff byte");
    EXPECT_THROW(text.ToJson(), RecordError);
}

}  // namespace
