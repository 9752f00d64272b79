#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "engine/bridge/Bridge.h"
#include "engine/media/audio/AudioClipLoader.h"
#include "engine/media/audio/AudioPlayer.h"
#include "engine/media/video/VideoPlayer.h"
#include "engine/prefs/PrefStore.h"
#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/RectTransform.h"
#include "system/audio/SoundManager.h"
#include "system/host/ConstantStrings.h"
#include "system/host/GamePlayerPrefs.h"
#include "system/host/PluginInterface.h"
#include "system/scenes/Scenes.h"
#include "system/views/VideoPlayerAPI.h"
#include "tests/engine/media/video/VideoFixtures.h"
#include "tests/support/RecordingBridge.h"

namespace fs = std::filesystem;

namespace kinora {
namespace {

const std::string kBridge = "test.kinora.VideoBridge";

// The real theme scene on the fixed clock; the host answers lengths from a table, the video and
// the music are small files made by the ffmpeg tool.
class VideoBackground : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::path(::testing::TempDir()) / "videobgXXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
        kn::PrefStore::SetCurrent(std::make_unique<kn::PrefStore>(dir_ / "prefs.sqlite"));
        // As offline runs do: the video and the music wait for their decoders, so the frames
        // below count from the same start on a busy machine as on an idle one.
        kn::VideoPlayer::SetWaitForFrames(true);
        kn::AudioClipLoader::SetWaitForLoads(true);
        host_ = std::make_unique<kn::RecordingBridge>(kBridge);
        host_->Handle("getDuration", [this](const std::vector<kn::BridgeArg>& args) -> std::optional<std::string> {
            const std::string path = std::get<std::string>(args.at(0));
            if (path == video_) return videoSeconds_;
            if (path == music_) return musicSeconds_;
            if (path == themeMusic_) return "30";
            return std::nullopt;
        });
        video_ = Make("v.mp4", "-f lavfi -i color=red:s=64x112:r=30:d=1 -c:v libx264 -pix_fmt yuv420p");
        music_ = Make("m.wav", "-f lavfi -i sine=f=440:d=15 -ar 8000");
        themeMusic_ = Make("theme.wav", "-f lavfi -i sine=f=660:d=1");
        ProjectSettingsData settings;
        settings.AppMode = ProjectSettingsData::Mode::release;
        settings.pluginClassName = kBridge;
        RegisterScenes(engine_, settings);
        ASSERT_NE(engine_.LoadScene(kThemeSceneName), nullptr);
        engine_.Step();
        api_ = VideoPlayerAPI::instance.get();
        ASSERT_NE(api_, nullptr);
        music = SoundManager::instance->audioSourceBackground.get();
    }
    void TearDown() override {
        engine_.CreateScene("empty");
        host_.reset();
        kn::VideoPlayer::SetWaitForFrames(false);
        kn::AudioClipLoader::SetWaitForLoads(false);
        kn::PrefStore::SetCurrent(nullptr);
        fs::remove_all(dir_);
    }
    std::string Make(const std::string& name, const std::string& input) {
        const std::string out = (dir_ / name).string();
        const std::string cmd = "ffmpeg -v error -y " + input + " '" + out + "'";
        EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
        return out;
    }
    VideoData Data(std::string audio, bool sideways = false) {
        VideoData d;
        d.videoPath = video_;
        d.audioPath = std::move(audio);
        d.isOrientationEnable = sideways;
        return d;
    }
    // Frames until the play routine has started the video and the music.
    void UntilPlaying() {
        ASSERT_TRUE(engine_.RunUntil([&] { return api_->videoPlayer->isPlaying() && music->isPlaying(); }, 300));
    }

    kn::Engine engine_{std::make_unique<kn::FixedStepClock>(0.1)};
    std::unique_ptr<kn::RecordingBridge> host_;
    fs::path dir_;
    std::string video_, music_, themeMusic_;
    std::string videoSeconds_ = "12", musicSeconds_ = "30";
    VideoPlayerAPI* api_ = nullptr;
    kn::AudioPlayer* music = nullptr;
};

TEST_F(VideoBackground, MusicLongerThanTheVideoPlaysOnceThrough) {
    api_->VideoInit(Data(music_));
    EXPECT_TRUE(api_->IsShown());
    EXPECT_EQ(GamePlayerPrefs::GetString(ConstantStrings::VID_LOCAL).value_or(""), video_);
    UntilPlaying();
    EXPECT_FLOAT_EQ(api_->videoLen, 12.0f);
    EXPECT_FLOAT_EQ(api_->audioLen, 30.0f);
    EXPECT_EQ(api_->rawImage->texture, api_->videoPlayer->texture());
    engine_.RunFor(13.0);
    EXPECT_GT(music->time(), 0.9) << "not restarted with the video's pass";
}

TEST_F(VideoBackground, MusicNotLongerThanTheVideoRestartsWithEveryPass) {
    for (const char* seconds : {"8", "12"}) {
        SCOPED_TRACE(seconds);
        musicSeconds_ = seconds;
        api_->VideoInit(Data(music_));
        UntilPlaying();
        engine_.RunFor(0.5);
        EXPECT_NEAR(music->time(), 0.5, 0.15);
        engine_.RunFor(12.0);  // a pass later: started again at 12 s
        EXPECT_NEAR(music->time(), 0.5, 0.15);
        api_->HideVideoPlayer();
        music->Stop();
    }
}

TEST_F(VideoBackground, MusicShorterThanTheVideoWaitsQuietlyForTheNextPass) {
    // The theme scene's music player loops for the slideshow; the video-following loop does
    // its own repeating.
    EXPECT_TRUE(music->loop());
    music_ = Make("short.wav", "-f lavfi -i sine=f=440:d=4 -ar 8000");
    musicSeconds_ = "4";
    api_->VideoInit(Data(music_));
    UntilPlaying();
    EXPECT_FALSE(music->loop());
    engine_.RunFor(9.0);
    EXPECT_FALSE(music->isPlaying()) << "the music wrapped round before the video's next pass";
    engine_.RunFor(3.5);  // the next pass at 12 s starts it again
    EXPECT_TRUE(music->isPlaying());
    EXPECT_NEAR(music->time(), 0.5, 0.15);
}

TEST_F(VideoBackground, NoMusicOfItsOwnTakesTheThemesMusic) {
    GamePlayerPrefs::SetString(ConstantStrings::THEMEAUDIO, themeMusic_);
    api_->VideoInit(Data(""));
    UntilPlaying();
    EXPECT_FLOAT_EQ(api_->audioLen, 30.0f);
    EXPECT_EQ(GamePlayerPrefs::GetString(ConstantStrings::AUD).value_or(""), themeMusic_);
}

TEST_F(VideoBackground, ASidewaysVideoIsTurnedAtTheTurnedSize) {
    auto* display = api_->rawImage->gameObject()->GetComponent<kn::RectTransform>();
    auto* behind = api_->blurrawImage->gameObject()->GetComponent<kn::RectTransform>();
    const kn::Vec2 behindSize = behind->sizeDelta;
    api_->VideoInit(Data(music_, true));
    EXPECT_FLOAT_EQ(display->localRotation, -90.0f);
    EXPECT_FLOAT_EQ(display->sizeDelta.x, api_->refrenceRotationAspectratio->Size().x);
    EXPECT_FLOAT_EQ(display->sizeDelta.y, api_->refrenceRotationAspectratio->Size().y);
    EXPECT_FLOAT_EQ(behind->sizeDelta.x, behindSize.x);
    api_->VideoInit(Data(music_, false));
    EXPECT_FLOAT_EQ(display->localRotation, 0.0f);
    EXPECT_FLOAT_EQ(display->sizeDelta.x, api_->refrenceAspectratio->Size().x);
}

// A display shown before its video has a frame (or with no video at all) draws nothing, so the
// slideshow behind it is not covered by an empty or an old picture.
TEST_F(VideoBackground, ADisplayWithoutAFrameOfItsVideoDrawsNothing) {
    api_->rawImage->SetEnabled(true);
    api_->ShowVideoPlayer();
    EXPECT_TRUE(api_->IsShown());
    EXPECT_FALSE(api_->rawImage->enabled());
    EXPECT_FALSE(api_->blurrawImage->enabled());
    api_->VideoInit(Data(music_));
    EXPECT_FALSE(api_->rawImage->enabled()) << "no frame of the new video yet";
}

TEST_F(VideoBackground, HidingStopsTheVideoAndTheMusicLoop) {
    musicSeconds_ = "4";
    api_->VideoInit(Data(music_));
    UntilPlaying();
    api_->HideVideoPlayer();
    EXPECT_FALSE(api_->IsShown());
    EXPECT_FALSE(api_->videoPlayer->isPlaying());
    music->Stop();
    engine_.RunFor(13.0);
    EXPECT_FALSE(music->isPlaying()) << "the loop would have restarted the music at 12 s";
}

TEST_F(VideoBackground, MusicPickedWhileAVideoShowsRestartsTheVideoAndTheRule) {
    api_->VideoInit(Data(music_));
    UntilPlaying();
    engine_.RunFor(0.6);
    ASSERT_GT(api_->videoPlayer->time(), 0.5);
    // What the host's answer does while a video is shown.
    engine_.SendMessage("PluginInterface", "OnAudioSelectionDone", themeMusic_);
    engine_.Step();
    engine_.Step();
    EXPECT_EQ(api_->videoData->audioPath.value_or(""), themeMusic_);
    EXPECT_LE(api_->videoPlayer->time(), 0.25) << "the video starts again from its beginning";
}

struct PhoneCase {
    const char* name;
    kn::test::VideoRecipe recipe;
    bool sideways;      // the host asks for the video to be turned (isOrientationEnable)
    int width, height;  // of the upright frames: the rotation tag is applied whatever is asked
};

// How the case reads in test names and failures.
inline void PrintTo(const PhoneCase& c, std::ostream* os) { *os << c.name; }

class PhoneVideos : public VideoBackground, public ::testing::WithParamInterface<PhoneCase> {};

// The videos users pick on phones, through the background video: each plays, loops, shows the
// frame due on the engine's clock, is upright by its tag and turned only when the host asks,
// and fills its display at its own proportions.
TEST_P(PhoneVideos, PlayLoopingAtTheFrameDueTurnedWhenAsked) {
    const PhoneCase& c = GetParam();
    kn::test::VideoFolder folder;
    const std::string path = kn::test::MakeVideo(folder, c.recipe);
    ASSERT_FALSE(path.empty());
    VideoData data;
    data.videoPath = path;
    data.audioPath = music_;
    data.isOrientationEnable = c.sideways;
    videoSeconds_ = "0.5";
    api_->VideoInit(data);
    UntilPlaying();
    kn::VideoPlayer* player = api_->videoPlayer.get();
    ASSERT_TRUE(player->error().empty()) << player->error();
    EXPECT_EQ(player->width(), c.width);
    EXPECT_EQ(player->height(), c.height);

    // Counted from the first frame: however many frames the music took to load, the passes
    // below are the first ones (pass lengths follow the file's rounded timestamps).
    player->Rewind();
    // The file's own length: an encoder may round it to whole frames.
    const double length = player->length();
    ASSERT_NEAR(length, c.recipe.seconds, 0.05);
    const int frames = static_cast<int>(std::lround(length * c.recipe.fps));
    for (double step : {0.3, 0.4, 0.5}) {  // the last two run past the end: looping
        engine_.RunFor(step);
        ASSERT_TRUE(player->isPlaying()) << "at " << player->time();
        // The frame due at the time within the pass; on a frame's very start either neighbour.
        auto dueAt = [&](double t) {
            const int index = static_cast<int>(std::floor(std::fmod(t, length) * c.recipe.fps));
            return index < 0 ? frames - 1 : std::min(frames - 1, index);
        };
        const int early = dueAt(player->time() - 1e-3), late = dueAt(player->time() + 1e-3);
        EXPECT_TRUE(player->frame() == early || player->frame() == late)
            << "frame " << player->frame() << " at " << player->time() << ", due " << early << " or " << late;
    }
    EXPECT_GT(player->time(), length) << "it went round";
    EXPECT_EQ(api_->rawImage->texture, player->texture());

    auto* display = api_->rawImage->gameObject()->GetComponent<kn::RectTransform>();
    EXPECT_FLOAT_EQ(display->localRotation, c.sideways ? -90.0f : 0.0f);
    const kn::Vec2 size = display->sizeDelta;
    const kn::UvRect uv = api_->rawImage->uvRect;
    const double shown = (uv.w * static_cast<double>(c.width)) / (uv.h * static_cast<double>(c.height));
    EXPECT_NEAR(shown, size.x / size.y, 0.01 * size.x / size.y) << "cropped to the display, not squeezed";
    EXPECT_TRUE(uv.w >= 0.999f || uv.h >= 0.999f) << "one side fills the display";
}

INSTANTIATE_TEST_SUITE_P(
    Phones, PhoneVideos,
    ::testing::Values(
        PhoneCase{"H264Mp4Landscape30fps", {.file = "a.mp4", .width = 64, .height = 32, .seconds = 0.5}, false, 64, 32},
        PhoneCase{"H264MovPortraitByTag", {.file = "b.mov", .fps = 30, .seconds = 0.5, .rotateTag = 90}, false, 32, 64},
        PhoneCase{"H265Mp4PortraitByTag60fps",
                  {.file = "c.mp4", .codec = "libx265", .fps = 60, .seconds = 0.5, .rotateTag = 270}, false, 32, 64},
        PhoneCase{"H265MovLandscapeTurned", {.file = "d.mov", .codec = "libx265", .fps = 25, .seconds = 0.5}, true, 64, 32},
        PhoneCase{"Vp9WebmPortrait24fps",
                  {.file = "e.webm", .codec = "libvpx-vp9", .width = 32, .height = 64, .fps = 24, .seconds = 0.5}, false, 32, 64},
        PhoneCase{"Vp9WebmLandscapeTurned60fps", {.file = "f.webm", .codec = "libvpx-vp9", .fps = 60, .seconds = 0.5}, true, 64, 32}),
    [](const auto& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace kinora
