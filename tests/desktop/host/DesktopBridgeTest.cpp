/*
 * Drives the desktop bridge by class and method name, as the engine's callers do, and checks what
 * it returns, logs and sends back. Arguments and call order are judged during the call: a refusal
 * is a BridgeError whose text also goes into the call log. Recordings and merges finish later and
 * answer with messages, so the tests pump the bridge until these arrive or it is idle. Pixels come
 * from a fake reader, while the videos and music are real files in a scratch folder, measured with
 * the media helpers. The recording made by one call is the input of the merge tests.
 */
#include "desktop/host/DesktopBridge.h"

#include "engine/bridge/Bridge.h"
#include "engine/bridge/BridgeClassHandle.h"
#include "engine/bridge/BridgeError.h"
#include "engine/bridge/Toast.h"
#include "engine/log/Log.h"
#include "tests/desktop/media/MediaTestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

namespace kinora::desktop {
namespace {

using kn::ActivityObject;
using kn::BridgeArg;
using Args = std::vector<BridgeArg>;

const char* kClass = "com.kinora.test.DesktopBridge";
const ActivityObject kActivity{1};
// The two sets differ strongly in both bands, so a decoded frame tells which texture it came from.
const std::vector<test::Rgb> kBandsA = {{220, 30, 30}, {30, 200, 30}};
const std::vector<test::Rgb> kBandsB = {{30, 30, 220}, {230, 230, 40}};
// A fifth of the 360 x 640 that Record asks for, so the frames must be scaled up on their way into
// the video.
constexpr int kTextureWidth = 72;
constexpr int kTextureHeight = 128;

struct Delivered {
    std::string receiver, method, argument;
};

// The bridge registered under a class name, a fake GL read-back (texture 2 shows bands B,
// every other texture bands A), and a sink that records what reaches the system and on which
// thread.
class DesktopBridgeTest : public ::testing::Test {
protected:
    // Builds a new bridge for each test, so the call log starts empty and no recording is under
    // way.
    void SetUp() override {
        DesktopBridgeConfig config;
        config.className = kClass;
        config.recordingFolder = folder_.Path().string();
        config.mergedPath = MergedPathForTest();
        bridge_ = std::make_shared<DesktopBridge>(
            config,
            [this](uint32_t glName, int& w, int& h, std::vector<uint8_t>& rgba) {
                // Noted before the refusal below, so failed reads are in the list too.
                readNames_.push_back(glName);
                // Returns without touching the size or the pixels, as a reader does that knows no
                // such texture.
                if (glName == kUnreadable) return false;
                w = kTextureWidth;
                h = kTextureHeight;
                rgba = test::MakeBands(w, h, glName == 2 ? kBandsB : kBandsA);
                return true;
            },
            [this](std::string receiver, std::string method, std::string argument) {
                // Only counted here; TearDown turns a count above zero into a failure, whichever
                // test it happened in.
                if (std::this_thread::get_id() != mainThread_) ++offThreadDeliveries_;
                delivered_.push_back({std::move(receiver), std::move(method), std::move(argument)});
            });
        kn::Bridge::Register(kClass, bridge_);
        // Toasts shown by the engine go to this bridge for the length of the test; the earlier
        // sink is kept so that TearDown can put it back.
        previousToast_ = kn::Toast::SetSink([this](const std::string& text) { bridge_->ShowToast(text); });
    }

    void TearDown() override {
        // The test's sink captures this fixture, so it must be replaced before the fixture is
        // destroyed.
        kn::Toast::SetSink(previousToast_);
        kn::Bridge::Unregister(kClass);
        EXPECT_EQ(offThreadDeliveries_, 0) << "answers must reach the system on the main thread only";
    }

    // Called from SetUp and not from a constructor, so that a derived fixture's override takes
    // effect.
    virtual std::string MergedPathForTest() { return folder_.File("merged.mp4"); }

    // Gives nullopt when an accepted call has no answer; a refused call throws kn::BridgeError out
    // of here.
    std::optional<std::string> Call(const std::string& method, const Args& args = {}) {
        return handle_.CallStaticString(method, args);
    }

    // Returns the reason of a refused call, or an empty text if the call went through, so
    // comparing with an expected reason also fails when nothing was refused. Other exception types
    // are not caught.
    std::string CallError(const std::string& method, const Args& args = {}) {
        try {
            Call(method, args);
        } catch (const kn::BridgeError& e) {
            return e.what();
        }
        return "";
    }

    // Delivers answers the way the host loop does between frames, until `done` or a deadline.
    bool PumpUntil(const std::function<bool()>& done) {
        // Messages are delivered before the condition is tested, so a condition on delivered_ sees
        // those of the same round. After 60 seconds the result is false, which the callers must
        // check.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (std::chrono::steady_clock::now() < deadline) {
            bridge_->DeliverMessages();
            if (done()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return false;
    }

    // Returns copies in the order of delivery, so the result stays valid when later messages make
    // delivered_ grow.
    std::vector<Delivered> MessagesOf(const std::string& method) const {
        std::vector<Delivered> found;
        for (const auto& d : delivered_) {
            if (d.method == method) found.push_back(d);
        }
        return found;
    }

    // Records `frames` frames (the last one from texture 2) and returns the OnVideoComplete path.
    std::string Record(int frames) {
        Call("initCapturingDemo", {kActivity, 360, 640, 30, 3000});
        Call("startCapturing");
        // With 3 frames the names are 1, 1, 2: the switch at the end makes a lost or misplaced
        // last frame visible.
        for (int i = 0; i < frames; ++i) Call("renderFrame", {i == frames - 1 ? 2 : 1});
        Call("stopCapturing");
        // Waits for the idle state as well as the message, so a merge that follows starts with no
        // work left over. EXPECT is used because gtest's ASSERT macros need a function that
        // returns void.
        EXPECT_TRUE(PumpUntil([&] { return !MessagesOf("OnVideoComplete").empty() && bridge_->Idle(); }));
        auto done = MessagesOf("OnVideoComplete");
        // Takes the first completed recording since the test began, so this helper serves one
        // recording per test.
        return done.empty() ? std::string() : done.front().argument;
    }

    // The GL name for which the fake reader reports failure.
    static constexpr uint32_t kUnreadable = 9;
    test::ScratchFolder folder_;
    std::shared_ptr<DesktopBridge> bridge_;
    kn::BridgeClassHandle handle_{kClass};
    std::vector<uint32_t> readNames_;
    std::vector<Delivered> delivered_;
    int offThreadDeliveries_ = 0;
    // Set when the fixture is built, on the thread that also runs the test body and pumps the
    // messages.
    std::thread::id mainThread_ = std::this_thread::get_id();
    kn::Toast::Sink previousToast_;
};

// One call the bridge accepts without an answer; jsonArgs is the exact text its arguments must
// have in the log line.
struct RecordedCase {
    const char* method;
    Args args;
    const char* jsonArgs;
};

// Runs the test below once for each accepted call, with a new bridge every time.
class RecordedOperations : public DesktopBridgeTest, public ::testing::WithParamInterface<RecordedCase> {};

TEST_P(RecordedOperations, AreAcceptedRecordedAndLogged) {
    const RecordedCase& c = GetParam();
    std::ostringstream lines;
    bridge_->Log().SetStream(&lines);
    // Accepted with no answer: a refusal would throw, and an answer would be a text.
    EXPECT_EQ(Call(c.method, c.args), std::nullopt);
    auto calls = bridge_->Log().Calls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].method, c.method);
    EXPECT_EQ(calls[0].args, c.args);
    EXPECT_TRUE(calls[0].error.empty());
    // The whole line is compared, so an extra key such as a result or an error would fail. For
    // selectVideo it is {"seq":1,"method":"selectVideo","args":[{"activity":1}]} and a line break.
    EXPECT_EQ(lines.str(), std::string("{\"seq\":1,\"method\":\"") + c.method + "\",\"args\":" + c.jsonArgs + "}\n");
    EXPECT_TRUE(delivered_.empty());
}

// The method name becomes the test's name, and gtest wants those unique, so a second case for the
// same method would need a name field as in RejectedCase. The first case carries quotes inside a
// text argument, which must come out escaped.
INSTANTIATE_TEST_SUITE_P(
    All, RecordedOperations,
    ::testing::Values(
        RecordedCase{"selectImages", {kActivity, 1280, 720, 5, std::string("{\"a\":1}"), std::string("t1")},
                     R"([{"activity":1},1280,720,5,"{\"a\":1}","t1"])"},
        RecordedCase{"selectAudio", {kActivity, std::string("t1")}, R"([{"activity":1},"t1"])"},
        RecordedCase{"selectVideo", {kActivity}, R"([{"activity":1}])"},
        RecordedCase{"navigateToTextScreen", {kActivity, std::string("{}")}, R"([{"activity":1},"{}"])"},
        RecordedCase{"setSoundMuteUnMute", {kActivity, std::string("True")}, R"([{"activity":1},"True"])"},
        RecordedCase{"onParticle", {kActivity, std::string("t1"), std::string("snow")}, R"([{"activity":1},"t1","snow"])"},
        RecordedCase{"onEffect", {kActivity, std::string("t1"), std::string("vintage")}, R"([{"activity":1},"t1","vintage"])"},
        RecordedCase{"onFrame", {kActivity, std::string("t1"), std::string("gold")}, R"([{"activity":1},"t1","gold"])"},
        RecordedCase{"saveTheme", {kActivity, std::string("t1"), std::string("none"), std::string("snow"), std::string("none")},
                     R"([{"activity":1},"t1","none","snow","none"])"},
        RecordedCase{"manageFavouriteUnFavourite", {kActivity, std::string("theme"), std::string("True")},
                     R"([{"activity":1},"theme","True"])"},
        RecordedCase{"onBackCallHome", {kActivity}, R"([{"activity":1}])"},
        RecordedCase{"navigateToAllThemes", {kActivity, std::string("Love")}, R"([{"activity":1},"Love"])"},
        RecordedCase{"onBackSuccess", {kActivity, std::string("home")}, R"([{"activity":1},"home"])"},
        RecordedCase{"selectedResolution", {kActivity, std::string("1080*1920")}, R"([{"activity":1},"1080*1920"])"},
        RecordedCase{"splashLoaded", {kActivity, std::string("true")}, R"([{"activity":1},"true"])"}),
    [](const auto& p) { return std::string(p.param.method); });

// The name is separate from the method because some methods have several cases, initCapturingDemo
// for one.
struct RejectedCase {
    const char* name;
    const char* method;
    Args args;
    const char* error;
};

class RejectedCalls : public DesktopBridgeTest, public ::testing::WithParamInterface<RejectedCase> {};

// The caller and the log must get the same text, and a refused call still takes its one entry in
// the log.
TEST_P(RejectedCalls, FailWithTheReasonAndAreRecorded) {
    const RejectedCase& c = GetParam();
    EXPECT_EQ(CallError(c.method, c.args), c.error);
    auto calls = bridge_->Log().Calls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].error, c.error);
}

// The cases cover an unknown name, wrong argument counts and types, unusable values and calls out
// of order. The last kind needs no preparation, as a new bridge has neither been initialised nor
// started.
INSTANTIATE_TEST_SUITE_P(
    Cases, RejectedCalls,
    ::testing::Values(
        RejectedCase{"UnknownMethod", "noSuchMethod", {}, "method not found: com.kinora.test.DesktopBridge.noSuchMethod"},
        RejectedCase{"MissingArgument", "selectAudio", {kActivity}, "selectAudio takes (activity, text)"},
        RejectedCase{"TextForNumber", "renderFrame", {std::string("7")}, "renderFrame takes (int)"},
        RejectedCase{"ExtraArgument", "startCapturing", {1}, "startCapturing takes ()"},
        RejectedCase{"NumberForActivity", "initCapturingDemo", {1, 720, 1280, 30, 3000},
                     "initCapturingDemo takes (activity, int, int, int, int)"},
        RejectedCase{"OddSize", "initCapturingDemo", {kActivity, 721, 1280, 30, 3000},
                     "video size 721x1280 is not usable (both sides must be even and positive)"},
        RejectedCase{"ZeroRate", "initCapturingDemo", {kActivity, 720, 1280, 0, 3000}, "video frame rate 0 is not usable"},
        RejectedCase{"StartBeforeInit", "startCapturing", {}, "startCapturing before initCapturingDemo"},
        RejectedCase{"FrameBeforeStart", "renderFrame", {5}, "renderFrame without startCapturing"},
        RejectedCase{"StopBeforeStart", "stopCapturing", {}, "stopCapturing without startCapturing"}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(DesktopBridgeTest, GetDurationAnswersTheLengthAsText) {
    test::MakeTone(folder_.File("music.wav"), 12.5, 44100, 1);
    EXPECT_EQ(Call("getDuration", {folder_.File("music.wav")}), "12.5");
    EXPECT_EQ(Call("getDuration", {"file://" + folder_.File("music.wav")}), "12.5");
    auto calls = bridge_->Log().CallsOf("getDuration");
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].result, "12.5");

    const std::string missing = folder_.File("gone.mp3");
    const std::string error = CallError("getDuration", {missing});
    EXPECT_NE(error.find(missing), std::string::npos) << error;
}

TEST_F(DesktopBridgeTest, RecordsFramesFromTexturesAndAnswersWithThePath) {
    const std::string path = Record(30);
    ASSERT_FALSE(path.empty());
    EXPECT_EQ(std::filesystem::path(path).parent_path(), folder_.Path());
    auto done = MessagesOf("OnVideoComplete");
    ASSERT_EQ(done.size(), 1u);
    EXPECT_EQ(done[0].receiver, "PluginInterface");
    EXPECT_EQ(bridge_->FramesTaken(), 30);
    // One read per frame: a texture read twice or skipped would change this count.
    ASSERT_EQ(readNames_.size(), 30u);
    EXPECT_EQ(readNames_.back(), 2u);

    nlohmann::json video = test::StreamOf(test::Probe(path, true), "video");
    ASSERT_FALSE(video.is_null());
    EXPECT_EQ(video["codec_name"], "h264");
    EXPECT_EQ(video["width"], 360);
    EXPECT_EQ(video["height"], 640);
    EXPECT_EQ(video["nb_read_frames"], "30");
    // Index 29 is the last of 30 frames and the one taken from texture 2, so it must show bands B.
    auto last = test::DecodeFrameRgb(path, 29, 360, 640);
    for (int band = 0; band < 2; ++band) {
        test::Rgb got = test::BandColour(last, 360, 640, 2, band);
        for (size_t k = 0; k < 3; ++k) EXPECT_NEAR(got[k], kBandsB[static_cast<size_t>(band)][k], 14);
    }
    EXPECT_TRUE(bridge_->Log().CallsOf("renderFrame").empty()) << "successful per-frame calls are counted, not kept";
    // The 30 frames plus initCapturingDemo, startCapturing and stopCapturing make 33 calls.
    EXPECT_EQ(bridge_->Log().Count(), 30 + 3);
}

// The refused frame throws to its caller, but the recording goes on: three renderFrame calls leave
// two frames in the video.
TEST_F(DesktopBridgeTest, UnreadableTextureFailsThatFrameOnly) {
    Call("initCapturingDemo", {kActivity, 64, 64, 30, 3000});
    Call("startCapturing");
    Call("renderFrame", {1});
    EXPECT_EQ(CallError("renderFrame", {static_cast<int>(kUnreadable)}), "cannot read the pixels of texture 9");
    Call("renderFrame", {1});
    Call("stopCapturing");
    ASSERT_TRUE(PumpUntil([&] { return !MessagesOf("OnVideoComplete").empty(); }));
    EXPECT_EQ(test::StreamOf(test::Probe(MessagesOf("OnVideoComplete")[0].argument, true), "video")["nb_read_frames"], "2");
}

// The stream gets a line even for the successful frame calls that the log does not keep in memory.
TEST_F(DesktopBridgeTest, CallLogHasOneJsonLinePerCallIncludingFrames) {
    std::ostringstream lines;
    bridge_->Log().SetStream(&lines);
    Record(3);
    std::istringstream in(lines.str());
    std::vector<nlohmann::json> parsed;
    for (std::string line; std::getline(in, line);) parsed.push_back(nlohmann::json::parse(line));
    // Three frames and the three calls around them give six lines, numbered from 1.
    ASSERT_EQ(parsed.size(), 6u);
    const char* methods[] = {"initCapturingDemo", "startCapturing", "renderFrame", "renderFrame", "renderFrame", "stopCapturing"};
    for (size_t i = 0; i < parsed.size(); ++i) {
        EXPECT_EQ(parsed[i]["seq"], i + 1);
        EXPECT_EQ(parsed[i]["method"], methods[i]);
    }
    // Index 4 is the third renderFrame, the last frame, and therefore the one with texture 2.
    EXPECT_EQ(parsed[4]["args"], nlohmann::json::parse("[2]"));
    EXPECT_EQ(parsed[0]["args"], nlohmann::json::parse(R"([{"activity":1},360,640,30,3000])"));
}

// The parameter is the sound flag exactly as the caller passes it, as text.
class MergeThroughBridge : public DesktopBridgeTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(MergeThroughBridge, ReportsProgressInOrderThenCompletes) {
    // Of the three values tested, False keeps the music, while True and true both leave the merged
    // video without an audio stream.
    const bool soundOff = std::string(GetParam()) != "False";
    const std::string video = Record(30);
    test::MakeTone(folder_.File("music.wav"), 10.0, 44100, 2);
    Call("mergeAudioVideo", {kActivity, video, folder_.File("music.wav"), std::string(GetParam()), std::string("t1")});
    ASSERT_TRUE(PumpUntil([&] { return !MessagesOf("OnMergeComplete").empty() && bridge_->Idle(); }));

    std::vector<int> progress;
    bool completeAfterProgress = false;
    for (const auto& d : delivered_) {
        if (d.method == "OnMergeProgress") progress.push_back(std::stoi(d.argument));
        // Judged at the moment the completion is met in the list, so a 100 that came after it
        // would not count.
        if (d.method == "OnMergeComplete") completeAfterProgress = !progress.empty() && progress.back() == 100;
        EXPECT_EQ(d.receiver, "PluginInterface");
    }
    ASSERT_FALSE(progress.empty());
    EXPECT_EQ(progress.front(), 0);
    EXPECT_EQ(progress.back(), 100);
    // Strictly rising: a repeated percentage fails as much as a falling one.
    for (size_t i = 1; i < progress.size(); ++i) EXPECT_GT(progress[i], progress[i - 1]);
    EXPECT_TRUE(completeAfterProgress);

    const std::string merged = MessagesOf("OnMergeComplete")[0].argument;
    EXPECT_EQ(merged, folder_.File("merged.mp4"));
    nlohmann::json probe = test::Probe(merged);
    // 30 frames at 30 fps last 1.0 s while the music lasts 10 s, so the merge must end with the
    // video. The tolerance is one frame.
    EXPECT_NEAR(test::JsonSeconds(probe["format"]["duration"]), 1.0, 1.0 / 30);
    EXPECT_EQ(test::StreamOf(probe, "audio").is_null(), soundOff);
    EXPECT_TRUE(std::filesystem::exists(video)) << "the recording stays where it was";
}

INSTANTIATE_TEST_SUITE_P(SoundFlag, MergeThroughBridge, ::testing::Values("False", "True", "true"));

// The missing file is reported by the call itself, before any merge starts, so there is neither
// progress nor an output file, and the recording keeps its bytes.
TEST_F(DesktopBridgeTest, MergeWithMissingAudioFailsAtOnceAndLosesNothing) {
    const std::string video = Record(10);
    const auto before = test::ReadBytes(video);
    const std::string missing = folder_.File("no-music.mp3");
    const std::string error = CallError("mergeAudioVideo", {kActivity, video, missing, std::string("False"), std::string("t1")});
    EXPECT_NE(error.find(missing), std::string::npos) << error;
    // The flag and the music are both wrong here, and the reason must name the values the flag
    // accepts.
    EXPECT_NE(CallError("mergeAudioVideo", {kActivity, video, missing, std::string("maybe"), std::string("t1")})
                  .find("True or False"),
              std::string::npos);
    // One delivery, so that a message queued by mistake would reach delivered_ before the checks
    // for emptiness.
    bridge_->DeliverMessages();
    EXPECT_TRUE(bridge_->Idle());
    EXPECT_TRUE(MessagesOf("OnMergeProgress").empty());
    EXPECT_TRUE(MessagesOf("OnMergeComplete").empty());
    EXPECT_FALSE(std::filesystem::exists(folder_.File("merged.mp4")));
    EXPECT_EQ(test::ReadBytes(video), before);
}

// The bridge trusts the files it measured or wrote only as they were then: one changed since
// is read again before a merge, and its fault is this call's failure.
class ChangedSinceRead : public DesktopBridgeTest, public ::testing::WithParamInterface<bool> {};

// The file is good when the bridge first meets it: the recording is its own output, and the music
// has been measured through getDuration. One of them is then overwritten, and the merge must fail
// within the call with that file's path in the reason.
TEST_P(ChangedSinceRead, IsReadAgainBeforeAMerge) {
    const bool videoChanged = GetParam();
    const std::string video = Record(10);
    const std::string music = folder_.File("music.wav");
    test::MakeTone(music, 2.0, 44100, 1);
    ASSERT_EQ(Call("getDuration", {music}), "2");
    const std::string& changed = videoChanged ? video : music;
    // The temporary stream is closed at the end of this statement, so the new content is on disk
    // before the merge is asked for.
    std::ofstream(changed, std::ios::binary | std::ios::trunc) << "no longer a media file";
    const std::string error = CallError("mergeAudioVideo", {kActivity, video, music, std::string("False"), std::string("t1")});
    EXPECT_NE(error.find(changed), std::string::npos) << error;
    bridge_->DeliverMessages();
    EXPECT_TRUE(bridge_->Idle()) << "no merge was started";
    EXPECT_FALSE(std::filesystem::exists(folder_.File("merged.mp4")));
}

INSTANTIATE_TEST_SUITE_P(Files, ChangedSinceRead, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& p) { return p.param ? "Recording" : "Music"; });

// A merge whose output folder does not exist fails on the worker, after the call returned.
class MergeFailingLater : public DesktopBridgeTest {
protected:
    // Nothing creates missing-folder, so the output cannot be opened there, while the inputs are
    // sound and the call itself succeeds.
    std::string MergedPathForTest() override { return folder_.File("missing-folder/merged.mp4"); }
};

TEST_F(MergeFailingLater, IsLoggedAndToldToTheUserNotReportedAsComplete) {
    // Must exist before the merge fails, or the error line would not be captured.
    kn::LogCapture log;
    const std::string video = Record(10);
    test::MakeTone(folder_.File("music.wav"), 2.0, 44100, 1);
    Call("mergeAudioVideo", {kActivity, video, folder_.File("music.wav"), std::string("False"), std::string("t1")});
    // Waits for the idle state alone, since a failed merge sends no OnMergeComplete to wait for.
    ASSERT_TRUE(PumpUntil([&] { return bridge_->Idle(); }));
    EXPECT_TRUE(MessagesOf("OnMergeComplete").empty());
    EXPECT_NE(bridge_->LastFailure().find("merging the video failed: "), std::string::npos) << bridge_->LastFailure();
    // The same reason must turn up in LastFailure, in the engine's log behind the "desktop host: "
    // prefix, and as the text of exactly one toast.
    EXPECT_TRUE(log.Contains(kn::LogLevel::Error, "desktop host: " + bridge_->LastFailure()));
    auto toasts = bridge_->Log().CallsOf("toast");
    ASSERT_EQ(toasts.size(), 1u);
    EXPECT_EQ(toasts[0].args, Args{bridge_->LastFailure()});
    // The recording must survive the failed merge, so the user's video is not lost with it.
    EXPECT_TRUE(std::filesystem::exists(video));
}

}  // namespace
}  // namespace kinora::desktop
