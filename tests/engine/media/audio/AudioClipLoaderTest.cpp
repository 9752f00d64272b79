/*
 * Checks how an address becomes a local path and how the loader turns that path into a finished
 * request. The fixture writes a short tone into a folder whose name contains a space, and the
 * tests load it through file addresses. Load returns a shared request at once; a test then polls
 * or waits until it is done before reading the clip or the error. Other tests cover refused
 * addresses, damaged and missing files, a loader destroyed with work outstanding, and the static
 * switch that makes Load wait.
 */
#include "engine/media/audio/AudioClipLoader.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "tests/engine/media/audio/TestSignals.h"

namespace kn {
namespace {

// Polls once per simulated frame, as the frame loop does; a worker thread gets real time to
// finish, bounded by a generous deadline. Returns the number of frames polled.
int PollUntilDone(const AudioClipRequest& request) {
    // A request that never finishes ends the loop at the deadline instead of hanging the run, so
    // callers still have to check IsDone afterwards.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    int frames = 0;
    while (!request.IsDone() && std::chrono::steady_clock::now() < deadline) {
        ++frames;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return frames;
}

TEST(AudioClipLoader, AddressesBecomeLocalPaths) {
    struct Case {
        std::string address;
        std::string path;
    };
    // An empty path means the address was refused. The scheme matches in either case, the host may
    // be empty or localhost, and escapes are decoded once: "100%25.mp3" gives "100%.mp3", while an
    // incomplete or non-hex escape refuses the whole address.
    const std::vector<Case> cases = {
        {"/music/song.mp3", "/music/song.mp3"},
        {"relative/song.mp3", "relative/song.mp3"},
        {"file:///music/song.mp3", "/music/song.mp3"},
        {"FILE:///music/song.mp3", "/music/song.mp3"},
        {"file:///my%20music/caf%C3%A9.mp3", "/my music/caf\xC3\xA9.mp3"},
        {"file://localhost/music/a.mp3", "/music/a.mp3"},
        {"file:///100%25.mp3", "/100%.mp3"},
        {"file:///bad%2.mp3", ""},
        {"file:///bad%zz.mp3", ""},
        {"file:///trailing%", ""},
        {"file://otherhost/music/a.mp3", ""},
        {"http://example.invalid/a.mp3", ""},
        {"file://", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(AudioClipLoader::PathFromAddress(c.address), c.path) << c.address;
}

class AudioClipLoading : public testing::Test {
protected:
    void SetUp() override {
        std::filesystem::create_directories(folder_.Path() / "my music");
        test::WriteWav(folder_.Path() / "my music" / "tone.wav", test::Sine(440, 0.5, 24000, 48000), 1, 48000);
    }
    std::string Address(const std::string& relative) const {
        std::string path = (folder_.Path() / relative).string();
        std::string address = "file://";
        // Escapes spaces, so "my music" is sent as "my%20music" and the loader has to decode it to
        // find the file.
        for (char c : path) address += c == ' ' ? std::string("%20") : std::string(1, c);
        return address;
    }
    test::TempFolder folder_{"loader"};
};

TEST_F(AudioClipLoading, LoadsAFileAddressOnTheWorker) {
    AudioClipLoader loader;
    auto request = loader.Load(Address("my music/tone.wav"));
    EXPECT_EQ(request->Path(), (folder_.Path() / "my music" / "tone.wav").string());
    PollUntilDone(*request);
    ASSERT_TRUE(request->IsDone());
    ASSERT_TRUE(request->Succeeded()) << request->Error();
    EXPECT_EQ(request->Error(), "");
    EXPECT_EQ(request->Clip()->FrameCount(), 24000);
    // Sample 1000 lies 440 * 1000 / 48000 = 9.1667 cycles into the tone, 60 degrees into a cycle,
    // so about 0.433 is expected. The tolerance leaves room for rounding in the WAV file.
    EXPECT_NEAR(request->Clip()->Sample(1000, 0), 0.5 * std::sin(2 * 3.14159265358979 * 440 * 1000 / 48000), 1e-4);
}

TEST_F(AudioClipLoading, FailuresAreReportedOnTheRequest) {
    AudioClipLoader loader;
    test::WriteNoise(folder_.Path() / "noise.mp3", 32 * 1024, 99);
    auto missing = loader.Load(Address("nothing here.mp3"));
    auto noise = loader.Load(Address("noise.mp3"));
    auto good = loader.Load(Address("my music/tone.wav"));
    PollUntilDone(*good);  // requests finish in order, so the others are done too
    ASSERT_TRUE(missing->IsDone());
    ASSERT_TRUE(noise->IsDone());
    EXPECT_EQ(missing->Clip(), nullptr);
    EXPECT_EQ(missing->Error(), "audio: cannot decode \"" + (folder_.Path() / "nothing here.mp3").string() +
                                    "\": No such file or directory");
    EXPECT_FALSE(noise->Succeeded());
    EXPECT_NE(noise->Error().find("noise.mp3\": not a recognisable audio file"), std::string::npos) << noise->Error();
    EXPECT_TRUE(good->Succeeded()) << good->Error();
}

TEST_F(AudioClipLoading, AnotherSchemeFailsAtOnce) {
    AudioClipLoader loader;
    auto request = loader.Load("content://media/42");
    // Checked without polling: a refused address is already finished when Load returns.
    ASSERT_TRUE(request->IsDone());
    EXPECT_EQ(request->Error(), "audio: cannot load \"content://media/42\": not a local file path or file:// address");
}

TEST_F(AudioClipLoading, DestroyingTheLoaderFinishesEveryRequest) {
    std::vector<std::shared_ptr<AudioClipRequest>> requests;
    {
        // The inner scope destroys the loader while loads may still be queued. The shared pointers
        // keep the requests readable after it is gone.
        AudioClipLoader loader;
        for (int i = 0; i < 20; ++i) requests.push_back(loader.Load(Address("my music/tone.wav")));
    }
    for (const auto& request : requests) {
        ASSERT_TRUE(request->IsDone());
        // How many loads finish first depends on timing, so success is accepted too, but a failure
        // must say it was cancelled.
        if (!request->Succeeded()) {
            EXPECT_NE(request->Error().find("\": cancelled"), std::string::npos) << request->Error();
        }
    }
}

// Offline runs: every Load hands back a finished request, a long file's and a failing one's
// alike, so what the frame loop does with it never depends on how busy the machine is.
TEST_F(AudioClipLoading, WaitingForLoadsFinishesEveryRequestBeforeLoadReturns) {
    test::WriteWav(folder_.Path() / "long.wav", test::Sine(440, 0.5, 48000 * 20, 48000), 1, 48000);
    // The switch is static and outlives this loader, so it has to be turned off again below or
    // later tests would run with waiting loads.
    AudioClipLoader::SetWaitForLoads(true);
    AudioClipLoader loader;
    for (const char* name : {"long.wav", "nothing here.mp3", "my music/tone.wav"}) {
        auto request = loader.Load(Address(name));
        EXPECT_TRUE(request->IsDone()) << name;
    }
    AudioClipLoader::SetWaitForLoads(false);
    // The same loader no longer waits in Load, so the test calls Wait before it reads the result.
    auto live = loader.Load(Address("long.wav"));
    ASSERT_TRUE(live->Wait(60.0));
    EXPECT_TRUE(live->Succeeded()) << live->Error();
    EXPECT_EQ(live->Clip()->FrameCount(), 48000 * 20);
}

}  // namespace
}  // namespace kn
