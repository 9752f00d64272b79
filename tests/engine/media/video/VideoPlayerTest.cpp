/*
 * Exercises a VideoPlayer component inside a running engine: preparation, playback, looping,
 * rewinding, failure, copying and the texture it fills. The fixture makes a one-second clip and an
 * engine whose clock advances 0.1 s per Step, so a position can be worked out as steps times 0.1
 * times 30 frames per second. Setting url, then Prepare or Play, starts the opening, and further
 * steps let the player become prepared. Waiting for frames is a static switch shared by all
 * players, so SetUp turns it on and TearDown turns it off again.
 */
#include <gtest/gtest.h>

#include <memory>
#include <thread>

#include "engine/log/Log.h"
#include "engine/media/video/VideoPlayer.h"
#include "engine/render/HeadlessGpuContext.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/UiRenderer.h"
#include "tests/engine/media/video/VideoFixtures.h"

namespace kn::test {
namespace {

// Each test gets its own folder, clip, engine and player. Tests that need playback set url
// themselves, because SetUp leaves it unset.
class VideoPlayerTest : public ::testing::Test {
protected:
    void SetUp() override {
        VideoPlayer::SetWaitForFrames(true);
        // Half a second red/blue and then half a second green/yellow at the recipe's default 30
        // fps: 30 frames, numbered 0 to 29, with the colour change at frame 15.
        path = MakeVideo(folder, {.file = "p.mp4", .seconds = 0.5, .secondPart = 0.5});
        ASSERT_FALSE(path.empty());
        player = scene.CreateObject("Video Player")->AddComponent<VideoPlayer>();
    }
    void TearDown() override { VideoPlayer::SetWaitForFrames(false); }

    // Steps frames until the player is prepared (the decoder opens on its worker).
    void StepUntilPrepared() {
        // The number of steps needed depends on the worker thread, so the loop is bounded at 600
        // to make a decoder that never opens a failure and not a hang.
        for (int i = 0; i < 600 && !player->isPrepared(); ++i) engine.Step();
        ASSERT_TRUE(player->isPrepared()) << player->error();
    }

    // Members are destroyed in reverse order, so the engine goes before the folder that holds the
    // clip it plays. The scene reference is taken from engine and must stay declared after it.
    VideoFolder folder;
    std::string path;
    Engine engine{std::make_unique<FixedStepClock>(0.1)};
    Scene& scene = engine.CreateScene("video");
    VideoPlayer* player = nullptr;
};

TEST_F(VideoPlayerTest, PlaysOnTheEngineClockAndStopsAfterTheLastFrameWithoutLooping) {
    player->url = "file://" + path;
    player->isLooping = false;
    player->Prepare();
    EXPECT_FALSE(player->isPlaying());
    StepUntilPrepared();
    player->Play();
    EXPECT_TRUE(player->isPlaying());
    EXPECT_EQ(player->frame(), 0);
    for (int i = 0; i < 7; ++i) engine.Step();  // 0.7 s of playback
    EXPECT_NEAR(player->time(), 0.7, 1e-9);
    // 0.7 s times 30 frames per second is frame 21.
    EXPECT_EQ(player->frame(), 21);
    EXPECT_NEAR(player->length(), 1.0, 0.05);
    // Four more steps bring the total to 1.1 s, just past the end of the one-second clip.
    for (int i = 0; i < 4; ++i) engine.Step();
    EXPECT_FALSE(player->isPlaying()) << "a video without looping ends after its last frame";
    EXPECT_EQ(player->frame(), 29) << "the last frame stays";
}

TEST_F(VideoPlayerTest, LoopsWithoutEndAndRewindsToTheFirstFrame) {
    player->url = path;
    player->Play();  // asks for preparation first; playback starts once prepared
    StepUntilPrepared();
    // Play was called before the player was prepared, so one more step is given for the pending
    // playback to begin.
    engine.Step();
    ASSERT_TRUE(player->isPlaying());
    // 2.5 s of playback on a one-second clip passes the end at least twice, and the frame number
    // must still stay below 30.
    for (int i = 0; i < 25; ++i) engine.Step();
    EXPECT_TRUE(player->isPlaying());
    EXPECT_LT(player->frame(), 30);
    player->Rewind();
    EXPECT_EQ(player->frame(), 0);
    EXPECT_DOUBLE_EQ(player->time(), 0.0);
}

// Live runs never wait for the decoder, which needs a moment to seek after a rewind: the clock
// holds at 0 until the first frame is shown, so a recording that starts at the rewind starts on
// that frame rather than on the old one or a later one.
TEST_F(VideoPlayerTest, LiveAfterARewindTheClockWaitsForTheFirstFrame) {
    player->url = path;
    player->Play();
    StepUntilPrepared();
    // Even if the first of these steps only started playback, the remaining 0.5 s would reach
    // frame 15, safely past the 10 asserted next.
    for (int i = 0; i < 6; ++i) engine.Step();
    ASSERT_GT(player->frame(), 10);
    // Waiting is switched off only now, so that the position before the rewind is reached
    // predictably and only the seek runs live.
    VideoPlayer::SetWaitForFrames(false);
    player->Rewind();
    // Stepping as fast as frames go, with no wait: the decoder delivers when it can.
    for (int i = 0; i < 200000 && player->frame() < 0; ++i) {
        engine.Step();
        std::this_thread::yield();
    }
    ASSERT_EQ(player->frame(), 0) << "the first frame of the pass, none passed over";
    EXPECT_DOUBLE_EQ(player->time(), 0.0);
    // The step that showed frame 0 left the time at 0, so this one alone accounts for the 0.1 s.
    engine.Step();
    EXPECT_NEAR(player->time(), 0.1, 1e-9) << "then the clock runs";
    EXPECT_TRUE(player->isPlaying());
}

TEST_F(VideoPlayerTest, AMissingFileIsLoggedOnceAndNeverPlays) {
    LogCapture log;
    player->url = folder.File("gone.mp4");
    player->Play();
    // Many steps after the failure show that the player does not log the same error again on each
    // frame.
    for (int i = 0; i < 50; ++i) engine.Step();
    EXPECT_FALSE(player->isPrepared());
    EXPECT_FALSE(player->isPlaying());
    EXPECT_NE(player->error().find("gone.mp4"), std::string::npos);
    EXPECT_EQ(log.Texts(LogLevel::Error).size(), 1u);
    // An https address is refused within Prepare itself: the error is read without any step in
    // between.
    player->url = "https://example.invalid/v.mp4";
    player->Prepare();
    EXPECT_NE(player->error().find("not a file address"), std::string::npos);
}

TEST_F(VideoPlayerTest, ACopyTakesTheSettingsButNoDecoderOrTexture) {
    player->url = path;
    player->isLooping = false;
    player->Play();
    StepUntilPrepared();
    // The source is prepared and playing when copied, so a copy that took over its running state
    // would show up in the checks below.
    VideoPlayer copy(*player);
    EXPECT_EQ(copy.url, path);
    EXPECT_FALSE(copy.isLooping);
    EXPECT_FALSE(copy.isPrepared());
    EXPECT_FALSE(copy.isPlaying());
    EXPECT_FALSE(copy.texture());
}

TEST_F(VideoPlayerTest, TheTextureShowsTheFrameDue) {
    std::string why;
    if (!HeadlessGpuContext::DisplayAvailable(&why)) GTEST_SKIP() << "no EGL display: " << why;
    auto context = HeadlessGpuContext::Create({.width = 32, .height = 32});
    ASSERT_TRUE(context);
    Renderer renderer(*context);
    // Nothing calls ui by name, but it must exist before the step below, after which the player is
    // expected to have a texture.
    UiRenderer ui(engine, renderer);
    player->url = path;
    player->Play();
    StepUntilPrepared();
    engine.Step();
    ASSERT_TRUE(player->texture());
    const TextureId first = player->texture();
    Image image;
    ASSERT_TRUE(renderer.ReadPixels(player->texture(), image));
    EXPECT_EQ(image.width, 64);
    // A quarter of the width lies in the left half, which is red in the first part and green in
    // the second.
    EXPECT_TRUE(IsNear(ColourAt(image, 0.25, 0.5), kRed));
    for (int i = 0; i < 6; ++i) engine.Step();  // into the second half
    ASSERT_TRUE(renderer.ReadPixels(player->texture(), image));
    EXPECT_TRUE(IsNear(ColourAt(image, 0.25, 0.5), kGreen));
    EXPECT_EQ(player->texture(), first) << "frames go into the same texture";
    // The engine belongs to the fixture and outlives the local renderer and context, so the player
    // is destroyed and a step run while both still exist.
    engine.Destroy(player->gameObject());
    engine.Step();
}

}  // namespace
}  // namespace kn::test
