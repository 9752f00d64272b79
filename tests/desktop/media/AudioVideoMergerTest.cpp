/*
 * Checks the merge of a recorded video with music, from the request to the finished file. The
 * fixture records a short clip, and the tests run a merge on it by the blocking call, by a job
 * object or on a worker thread, then probe the output's streams, lengths and packets. Failing
 * merges are checked for a clear error, no output and an unchanged recording. The tests share the
 * fixture's scratch folder, recorded path and saved bytes, which SetUp must fill before a merge
 * can run.
 */
#include "desktop/media/AudioVideoMerger.h"
#include "desktop/media/MediaProbe.h"
#include "desktop/media/MediaError.h"
#include "desktop/media/MergeJob.h"

#include "desktop/media/VideoEncoder.h"
#include "tests/desktop/media/MediaTestSupport.h"

#include <gtest/gtest.h>

#include <ostream>

#include <chrono>
#include <fstream>
#include <future>
#include <mutex>
#include <thread>

namespace kinora::desktop {
namespace {

// A 3.0 s recording (90 frames at 30 fps) made by our encoder, as "stopCapturing" leaves it.
class AudioVideoMergerTest : public ::testing::Test {
protected:
    // Pushes 90 frames at 30 fps, which gives 3.0 s. The bytes are read only after Finish has
    // succeeded, so that they are those of the complete file and can serve as the reference for
    // later comparison.
    void SetUp() override {
        video_ = folder_.File("recorded.mp4");
        VideoEncoder encoder;
        ASSERT_TRUE(encoder.Open(video_, VideoEncoderSettings{360, 640, 30, 1000}));
        std::vector<uint8_t> frame = test::MakeBands(360, 640, {{200, 30, 30}, {30, 30, 200}});
        for (int i = 0; i < 90; ++i) ASSERT_TRUE(encoder.PushFrame(frame.data(), 360, 640));
        ASSERT_TRUE(encoder.Finish().ok);
        videoBytes_ = test::ReadBytes(video_);
    }

    // Runs a merge of the fixture's video into output() and returns its result. Percentages are
    // appended to the list when one is given and dropped otherwise. It reads video_ at the time of
    // the call, so a test may change that path first.
    MediaResult Merge(const std::string& audio, bool soundOff, std::vector<int>* progress = nullptr) {
        MergeRequest request{video_, audio, output(), soundOff};
        return AudioVideoMerger::Run(request, [&](int percent) {
            if (progress) progress->push_back(percent);
        });
    }

    // The same path for each merge of a test: a second merge writes where the first did, so its
    // bytes must be read before the next one runs.
    std::string output() const { return folder_.File("merged.mp4"); }

    void ExpectVideoUntouched() {
        EXPECT_EQ(test::ReadBytes(video_), videoBytes_) << "the recorded video must stay as it was";
    }

    // Needs strictly rising values, so a repeated percentage fails as well as a falling one: 0,
    // 25, 25, 100 is rejected. The check for an empty list comes first because front() and back()
    // are undefined on one.
    void ExpectProgressInOrder(const std::vector<int>& progress) {
        ASSERT_FALSE(progress.empty());
        EXPECT_EQ(progress.front(), 0);
        EXPECT_EQ(progress.back(), 100);
        for (size_t i = 1; i < progress.size(); ++i) EXPECT_GT(progress[i], progress[i - 1]) << "at " << i;
        EXPECT_GE(progress.size(), 5u) << "progress should move during the merge, not jump to the end";
    }

    test::ScratchFolder folder_;
    std::string video_;
    // The recording as SetUp left it, compared byte for byte after a merge.
    std::vector<uint8_t> videoBytes_;
};

// The name becomes part of the test's name, so it must be unique in the suite and hold only
// letters and digits.
struct ToneCase {
    const char* name;
    const char* file;
    int sampleRate;
    int channels;
};
// How the case reads in test names and failures.
inline void PrintTo(const ToneCase& c, std::ostream* os) { *os << c.name; }

class MergeWithTone : public AudioVideoMergerTest, public ::testing::WithParamInterface<ToneCase> {};

TEST_P(MergeWithTone, CopiesTheVideoAndCutsTheAudioToIt) {
    const ToneCase& c = GetParam();
    const std::string tone = folder_.File(c.file);
    // 10 s of sound against 3 s of video, so the length checks below can pass only if the sound
    // was cut.
    test::MakeTone(tone, 10.0, c.sampleRate, c.channels);
    std::vector<int> progress;

    MediaResult result = Merge(tone, false, &progress);
    ASSERT_TRUE(result.ok) << result.error;
    EXPECT_EQ(result.path, output());

    nlohmann::json probe = test::Probe(output());
    // One frame of tolerance: 1/30 s is about 0.033 s, so anything from about 2.967 to 3.033
    // passes.
    EXPECT_NEAR(test::JsonSeconds(probe["format"]["duration"]), 3.0, 1.0 / 30);
    nlohmann::json video = test::StreamOf(probe, "video");
    nlohmann::json audio = test::StreamOf(probe, "audio");
    ASSERT_FALSE(video.is_null());
    ASSERT_FALSE(audio.is_null());
    EXPECT_EQ(video["codec_name"], "h264");
    EXPECT_EQ(audio["codec_name"], "aac");
    EXPECT_EQ(audio["channels"], c.channels);
    EXPECT_NEAR(test::JsonSeconds(audio["duration"]), 3.0, 1.0 / 30);
    // Compares the hash of the video packets rather than the whole files, which differ because the
    // output also carries sound.
    EXPECT_EQ(test::VideoPacketsMd5(output()), test::VideoPacketsMd5(video_)) << "video must be copied, not re-encoded";
    ExpectProgressInOrder(progress);
    ExpectVideoUntouched();
}

INSTANTIATE_TEST_SUITE_P(Inputs, MergeWithTone,
                         ::testing::Values(ToneCase{"WavMono44k", "tone.wav", 44100, 1},
                                           ToneCase{"AacStereo48k", "tone.m4a", 48000, 2},
                                           ToneCase{"FlacStereoOddRate", "tone.flac", 22050, 2}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(AudioVideoMergerTest, SoundOffGivesNoAudioStream) {
    std::vector<int> progress;
    // This file is never created. The merge succeeds all the same, which shows that the music path
    // does not matter when the sound is off.
    MediaResult result = Merge(folder_.File("never-read.wav"), true, &progress);
    ASSERT_TRUE(result.ok) << result.error;
    nlohmann::json probe = test::Probe(output(), true);
    EXPECT_TRUE(test::StreamOf(probe, "audio").is_null());
    nlohmann::json video = test::StreamOf(probe, "video");
    ASSERT_FALSE(video.is_null());
    // The probe gives this count as a string, hence the comparison with text. All 90 recorded
    // frames must still be there.
    EXPECT_EQ(video["nb_read_frames"], "90");
    EXPECT_NEAR(test::JsonSeconds(probe["format"]["duration"]), 3.0, 1.0 / 30);
    ExpectProgressInOrder(progress);
}

// Music shorter than the video cuts the video where the music ends: no silent tail.
TEST_F(AudioVideoMergerTest, AudioShorterThanVideoEndsWithTheAudio) {
    const std::string tone = folder_.File("short.wav");
    test::MakeTone(tone, 1.5, 44100, 1);
    MediaResult result = Merge(tone, false);
    ASSERT_TRUE(result.ok) << result.error;
    nlohmann::json probe = test::Probe(output(), true);
    EXPECT_NEAR(test::JsonSeconds(test::StreamOf(probe, "audio")["duration"]), 1.5, 0.05);
    const double video = test::JsonSeconds(test::StreamOf(probe, "video")["duration"]);
    // The picture may end up to 0.2 s before the music but not after it, so the allowed range is
    // 1.3 to 1.5 s.
    EXPECT_LE(video, 1.5 + 1e-6);
    EXPECT_GE(video, 1.5 - 0.2) << "cut at most a few pictures before the music's end";
    // Every kept picture decodes: none refers to a picture that was cut.
    const int frames = std::stoi(test::StreamOf(probe, "video").value("nb_read_frames", "0"));
    // Ties the decoded frames to the stated length: a video of 1.4 s should decode to 42 frames,
    // give or take one.
    EXPECT_NEAR(frames, video * 30, 1.0);
}

// Music encoded ahead (while the recording runs) makes the very file the merge makes by
// encoding, where it fits; where it does not (the music is longer and fades, another bit rate,
// another file, a file changed since) the merge encodes its own.
TEST_F(AudioVideoMergerTest, MusicEncodedAheadMakesTheSameFile) {
    const std::string shortTone = folder_.File("short.wav");
    const std::string longTone = folder_.File("long.wav");
    const std::string changed = folder_.File("changed.wav");
    test::MakeTone(shortTone, 1.5, 44100, 2);
    test::MakeTone(longTone, 10.0, 44100, 1);
    test::MakeTone(changed, 1.5, 44100, 1);
    // "used" is the expected answer of UsedEncodedSound. Only the first case has the same
    // unchanged file, the matching bit rate and music shorter than the 3 s video; each other case
    // breaks one of these conditions.
    struct Case {
        const char* name;
        std::string music;           // merged
        std::string encodedMusic;    // encoded ahead
        int encodedKbps;
        bool changeAfterEncoding;
        bool used;
    } cases[] = {
        {"ShorterMusic", shortTone, shortTone, 128, false, true},
        {"LongerMusicFades", longTone, longTone, 128, false, false},
        {"OtherBitRate", shortTone, shortTone, 96, false, false},
        {"OtherFile", shortTone, longTone, 128, false, false},
        {"ChangedSince", changed, changed, 128, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::shared_ptr<const EncodedSound> sound = AudioVideoMerger::EncodeSound(c.encodedMusic, c.encodedKbps);
        // Rewritten after the encoding but before both merges, so both read the new 1.6 s tone.
        // Replaying the sound of the old 1.5 s one would make the files differ.
        if (c.changeAfterEncoding) test::MakeTone(c.music, 1.6, 44100, 1);
        MergeRequest request{video_, c.music, output(), false};
        const AudioVideoMerger::ProgressFn none;
        // The reference run: the request has no sound encoded ahead yet, so this job has to encode
        // the music itself.
        MergeJob encoding(request, none, nullptr);
        ASSERT_TRUE(encoding.Run().ok);
        // Read now, because the second job writes to the same path.
        const std::vector<uint8_t> encoded = test::ReadBytes(output());

        std::promise<std::shared_ptr<const EncodedSound>> ahead;
        // The value is set before the job starts, so waiting on the future returns at once. A null
        // sound would be passed on the same way.
        ahead.set_value(sound);
        request.encoded = ahead.get_future().share();
        MergeJob replaying(request, none, nullptr);
        ASSERT_TRUE(replaying.Run().ok);
        EXPECT_EQ(replaying.UsedEncodedSound(), c.used);
        // Compared inside EXPECT_TRUE so that a mismatch prints the short message and not the
        // contents of both files. The bytes must agree whether or not the prepared sound was used.
        EXPECT_TRUE(test::ReadBytes(output()) == encoded) << "the files differ";
    }
    // Music that does not decode (or states no length) is not encoded ahead.
    std::ofstream(folder_.File("noise.mp3")) << std::string(4000, 'x');
    EXPECT_EQ(AudioVideoMerger::EncodeSound(folder_.File("noise.mp3"), 128), nullptr);
}

// The music and the recorded video are read as local files only; a path that names another
// protocol fails the merge clearly and writes nothing.
TEST_F(AudioVideoMergerTest, PathsNamingAnotherProtocolAreRefused) {
    const std::string tone = folder_.File("tone.wav");
    test::MakeTone(tone, 1.0, 44100, 1);
    // The tone itself is valid and exists, so the failure can only come from the prefix in the
    // path.
    MediaResult result = Merge("concat:" + tone + "|" + tone, false);
    EXPECT_FALSE(result.ok);
    EXPECT_NE(result.error.find("Protocol not found"), std::string::npos) << result.error;
    EXPECT_FALSE(std::filesystem::exists(output()));
    // Changes the fixture's path so that Merge passes the prefixed name as the video.
    // ExpectVideoUntouched reads this same member and would no longer find the file.
    video_ = "subfile,,start,0,end,0,,:" + video_;
    result = Merge(tone, false);
    EXPECT_FALSE(result.ok);
    EXPECT_NE(result.error.find("Protocol not found"), std::string::npos) << result.error;
    // The probe reports the refusal by throwing, where the merger returns a failed result.
    EXPECT_THROW(MediaProbe::DurationSeconds("concat:" + tone + "|" + tone), MediaError);
}

// "mentions" is a piece of text that the error must contain, in addition to the path of the music.
struct BadAudio {
    const char* name;
    const char* contents;  // null: no file at all
    const char* mentions;
};
// How the case reads in test names and failures.
inline void PrintTo(const BadAudio& c, std::ostream* os) { *os << c.name; }

class MergeFailure : public AudioVideoMergerTest, public ::testing::WithParamInterface<BadAudio> {};

TEST_P(MergeFailure, ReportsClearlyAndLosesNothing) {
    const BadAudio& c = GetParam();
    const std::string audio = folder_.File("music.mp3");
    // The temporary stream is closed at the end of the statement, so the contents are on disk
    // before the merge opens the file.
    if (c.contents) std::ofstream(audio, std::ios::binary) << c.contents;
    std::vector<int> progress;

    MediaResult result = Merge(audio, false, &progress);
    EXPECT_FALSE(result.ok);
    EXPECT_NE(result.error.find(audio), std::string::npos) << result.error;
    EXPECT_NE(result.error.find(c.mentions), std::string::npos) << result.error;
    EXPECT_FALSE(std::filesystem::exists(output()));
    // Looks through the whole folder, since a partly written file would have another name than the
    // output.
    for (const auto& name : folder_.Names()) EXPECT_EQ(name.find(".part"), std::string::npos) << name;
    // Earlier percentages are allowed, as a merge may fail after it has begun to report; only 100
    // is ruled out.
    EXPECT_TRUE(std::find(progress.begin(), progress.end(), 100) == progress.end()) << "100 means success";
    ExpectVideoUntouched();
}

INSTANTIATE_TEST_SUITE_P(Cases, MergeFailure,
                         ::testing::Values(BadAudio{"Missing", nullptr, "No such file"},
                                           BadAudio{"NotMedia", "this is a note, not music\n", "cannot"},
                                           BadAudio{"Empty", "", "cannot"}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(AudioVideoMergerTest, RefusesToOverwriteTheRecordedVideo) {
    const std::string tone = folder_.File("tone.wav");
    test::MakeTone(tone, 5.0, 44100, 1);
    // The video is given as the output too. The tone is valid, so the refusal must come from the
    // two paths being the same.
    MediaResult result = AudioVideoMerger::Run(MergeRequest{video_, tone, video_, false}, {});
    EXPECT_FALSE(result.ok);
    EXPECT_NE(result.error.find("cannot replace"), std::string::npos) << result.error;
    ExpectVideoUntouched();
}

TEST_F(AudioVideoMergerTest, CancelledMergeLeavesNoOutput) {
    // Set before the run starts, so the merge finds the request already cancelled and the outcome
    // does not depend on timing.
    std::atomic<bool> cancel{true};
    MediaResult result = AudioVideoMerger::Run(MergeRequest{video_, "", output(), true}, {}, &cancel);
    EXPECT_FALSE(result.ok);
    EXPECT_NE(result.error.find("cancelled"), std::string::npos);
    // Comparing the full listing rules out a partial file under any name, not just a missing
    // output.
    EXPECT_EQ(folder_.Names(), std::vector<std::string>{"recorded.mp4"});
}

TEST_F(AudioVideoMergerTest, WorkerThreadReportsThroughCallbacksAndPolling) {
    const std::string tone = folder_.File("tone.wav");
    test::MakeTone(tone, 10.0, 44100, 2);
    // Guards the list, the counter and the flag, which the callbacks write on another thread than
    // the one that checks them.
    std::mutex mutex;
    std::vector<int> progress;
    int doneCalls = 0;
    const std::thread::id caller = std::this_thread::get_id();
    bool calledOnCaller = false;

    // Declared after what its callbacks capture by reference, so it is destroyed before those
    // variables are.
    AudioVideoMerger merger;
    ASSERT_TRUE(merger.Start(
        MergeRequest{video_, tone, output(), false},
        [&](int percent) {
            std::lock_guard lock(mutex);
            calledOnCaller |= std::this_thread::get_id() == caller;
            progress.push_back(percent);
        },
        [&](const MediaResult& result) {
            std::lock_guard lock(mutex);
            ++doneCalls;
            EXPECT_TRUE(result.ok) << result.error;
        }));
    // Asked right after the first start, while that merge is still outstanding; the refused call
    // must not disturb it, as the checks on its result show.
    EXPECT_FALSE(merger.Start(MergeRequest{video_, tone, output(), false})) << "one merge at a time";

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!merger.Result() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::yield();
    }
    ASSERT_TRUE(merger.Result().has_value());
    MediaResult result = merger.Wait();
    EXPECT_TRUE(result.ok) << result.error;
    EXPECT_EQ(merger.Progress(), 100);
    EXPECT_FALSE(merger.Running());
    // Taken only after Wait has returned. Holding the mutex during the wait would block the
    // callbacks, and the merge could then not finish.
    std::lock_guard lock(mutex);
    EXPECT_EQ(doneCalls, 1);
    EXPECT_FALSE(calledOnCaller) << "the merge must not run on the caller's thread";
    ExpectProgressInOrder(progress);
}

}  // namespace
}  // namespace kinora::desktop
