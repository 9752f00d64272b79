/*
 * Reads renderer textures back as RGBA bytes by their GL name, first directly and then through a
 * whole recording. The tests share one headless GPU context, while a new renderer is built on it
 * for each test. The recording tests hand a texture's name to a desktop bridge, wait for the
 * finished video and compare decoded frames with the colour bands that went in. Without an EGL
 * display the tests are skipped, not failed.
 */
#include "desktop/capture/RendererPixelReader.h"

#include "engine/bridge/Bridge.h"
#include "engine/bridge/BridgeClassHandle.h"
#include "engine/render/HeadlessGpuContext.h"
#include "engine/render/Renderer.h"
#include "tests/desktop/media/MediaTestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <thread>

namespace kinora::desktop {
namespace {

// A different channel leads in each band, so swapped channels or bands in reverse order cannot
// pass for the right picture.
const std::vector<test::Rgb> kBands = {{210, 40, 40}, {40, 190, 60}, {50, 50, 220}};

class RendererPixelReaderTest : public ::testing::Test {
protected:
    // Runs once before the first test. Without a display it leaves the context null and keeps the
    // reason, because the skip itself has to happen in SetUp, test by test.
    static void SetUpTestSuite() {
        std::string why;
        if (!kn::HeadlessGpuContext::DisplayAvailable(&why)) {
            skip_ = "no EGL display on this machine: " + why;
            return;
        }
        context_ = kn::HeadlessGpuContext::Create({64, 64});
    }
    // The context is static, so it is released here and not left to the destruction of statics at
    // program exit.
    static void TearDownTestSuite() { context_.reset(); }

    // The skip comes before the null check, since a machine without a display has no context and
    // would otherwise fail. The context is made current before the renderer is built on it.
    void SetUp() override {
        if (!skip_.empty()) GTEST_SKIP() << skip_;
        ASSERT_NE(context_, nullptr);
        ASSERT_TRUE(context_->MakeCurrent());
        renderer_ = std::make_unique<kn::Renderer>(*context_);
        ASSERT_TRUE(renderer_->Valid());
    }
    // Destroys the renderer while the shared context is still alive; gtest runs TearDownTestSuite
    // after the last TearDown.
    void TearDown() override { renderer_.reset(); }

    // Nearest filtering takes single texels without blending, so sampling does not mix the colours
    // of neighbouring bands.
    kn::TextureId BandTexture(int width, int height) {
        kn::Image image;
        image.width = width;
        image.height = height;
        image.pixels = test::MakeBands(width, height, kBands);
        return renderer_->MakeTextureFrom(image, kn::TextureFilter::Nearest);
    }

    // Plays the recorder's side of the capture calls against a desktop bridge that reads the
    // texture with GL name `glName`; returns the finished video's path (empty on failure).
    std::string Record(const std::string& folder, int glName, int frames, int width, int height, int bitRate) {
        // Declared before the bridge and so destroyed after the local bridge pointer, whose pixel
        // reader comes from this object.
        RendererPixelReader reader(*renderer_);
        std::string video;
        DesktopBridgeConfig config;
        config.className = "com.kinora.test.CaptureBridge";
        config.recordingFolder = folder;
        auto bridge = std::make_shared<DesktopBridge>(config, reader.AsPixelReader(),
                                                      [&](std::string, std::string method, std::string argument) {
                                                          // Other messages are ignored; a path that stays
                                                          // empty is what tells the loop below to keep
                                                          // waiting.
                                                          if (method == "OnVideoComplete") video = argument;
                                                      });
        kn::Bridge::Register(config.className, bridge);
        kn::BridgeClassHandle handle(config.className);
        handle.CallStatic("initCapturingDemo", {kn::ActivityObject{1}, width, height, 30, bitRate});
        handle.CallStatic("startCapturing");
        for (int i = 0; i < frames; ++i) handle.CallStatic("renderFrame", {glName});
        handle.CallStatic("stopCapturing");
        // The encoder may need a while at full size, so messages are pumped for up to two minutes,
        // with a millisecond of sleep between rounds.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
        while (video.empty() && std::chrono::steady_clock::now() < deadline) {
            bridge->DeliverMessages();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        // This failure does not stop the test, so callers must check for an empty path before they
        // decode anything.
        if (video.empty()) ADD_FAILURE() << "no video: " << bridge->LastFailure();
        kn::Bridge::Unregister(config.className);
        return video;
    }

    // Encoding is lossy, so a channel may be off by up to 14: the first band's red of 210 passes
    // from 196 to 224.
    static void ExpectBands(const std::string& video, int index, int width, int height) {
        auto frame = test::DecodeFrameRgb(video, index, width, height);
        for (int band = 0; band < 3; ++band) {
            test::Rgb got = test::BandColour(frame, width, height, 3, band);
            for (size_t k = 0; k < 3; ++k)
                EXPECT_NEAR(got[k], kBands[static_cast<size_t>(band)][k], 14) << "frame " << index << " band " << band;
        }
    }

    static inline std::unique_ptr<kn::HeadlessGpuContext> context_;
    static inline std::string skip_;
    std::unique_ptr<kn::Renderer> renderer_;
};

// No encoder is involved, so the bytes must match exactly. The two textures differ in size, which
// shows that the name picks the texture.
TEST_F(RendererPixelReaderTest, ReadsATextureByItsGlNameTopRowFirst) {
    const kn::TextureId other = BandTexture(8, 8);
    const kn::TextureId texture = BandTexture(36, 64);
    RendererPixelReader reader(*renderer_);
    int w = 0, h = 0;
    std::vector<uint8_t> rgba;
    ASSERT_TRUE(reader.Read(renderer_->NativeHandle(texture), w, h, rgba));
    EXPECT_EQ(w, 36);
    EXPECT_EQ(h, 64);
    EXPECT_EQ(rgba, test::MakeBands(36, 64, kBands));

    ASSERT_TRUE(reader.Read(renderer_->NativeHandle(other), w, h, rgba));
    EXPECT_EQ(w, 8);

    EXPECT_FALSE(reader.Read(renderer_->NativeHandle(texture) + 1000, w, h, rgba)) << "unknown name";
    EXPECT_FALSE(reader.Read(0, w, h, rgba));
    // The name has to be fetched while the texture exists; after the destruction the same number
    // must be refused.
    const uint32_t gone = renderer_->NativeHandle(texture);
    renderer_->DestroyTexture(texture);
    EXPECT_FALSE(reader.Read(gone, w, h, rgba)) << "a destroyed texture";
}

// The reader is made while the target is still 32 x 32, so a size remembered from then would show
// up in the results. The GL name must survive the resize, because a recorder may go on using the
// one it fetched earlier.
TEST_F(RendererPixelReaderTest, FollowsARenderTargetThroughAResize) {
    const kn::RenderTargetId target = renderer_->MakeRenderTarget({.width = 32, .height = 32});
    RendererPixelReader reader(*renderer_);
    const uint32_t name = renderer_->NativeHandle(renderer_->TargetTexture(target));
    ASSERT_TRUE(renderer_->ResizeRenderTarget(target, 48, 80));
    renderer_->BeginPass({.target = target, .clearColor = kn::Color{0, 1, 0, 1}});
    renderer_->EndPass();
    int w = 0, h = 0;
    std::vector<uint8_t> rgba;
    ASSERT_TRUE(reader.Read(renderer_->NativeHandle(renderer_->TargetTexture(target)), w, h, rgba));
    EXPECT_EQ(renderer_->NativeHandle(renderer_->TargetTexture(target)), name);
    EXPECT_EQ(w, 48);
    EXPECT_EQ(h, 80);
    ASSERT_EQ(rgba.size(), 48u * 80u * 4u);
    // The pass cleared to pure green, so in the first pixel byte 1 (green) is full and byte 0
    // (red) is empty.
    EXPECT_EQ(rgba[1], 255);
    EXPECT_EQ(rgba[0], 0);
}

// The whole capture path: the bridge takes the texture named by "renderFrame" through the
// renderer and the recorded video shows it.
TEST_F(RendererPixelReaderTest, RecordingFromTexturesShowsTheirPictures) {
    test::ScratchFolder folder;
    const kn::TextureId texture = BandTexture(72, 128);
    // The 72 x 128 texture is recorded at twice its size, so the path includes scaling. Of the
    // four frames the last, index 3, is checked.
    const std::string video =
        Record(folder.Path().string(), static_cast<int>(renderer_->NativeHandle(texture)), 4, 144, 256, 1000);
    ASSERT_FALSE(video.empty());
    ExpectBands(video, 3, 144, 256);
}

// What the recorder does at full size: a pattern drawn into a 720 x 1280 camera-sized target,
// handed over 90 times at 30 fps to an encoder of 1080 x 1920.
TEST_F(RendererPixelReaderTest, NinetyFramesOfA720x1280TargetBecomeThreeSecondsAt1080x1920) {
    test::ScratchFolder folder;
    ASSERT_TRUE(context_->Resize(720, 1280));
    const kn::TextureId pattern = BandTexture(720, 1280);
    const kn::RenderTargetId target = renderer_->MakeRenderTarget({.width = 720, .height = 1280});
    renderer_->BeginPass({.target = target});
    kn::Quad quad;
    quad.size = {720, 1280};
    quad.texture = pattern;
    renderer_->Draw(quad);
    renderer_->EndPass();

    // The target is drawn once, and all 90 frames read that same picture by this name.
    const int name = static_cast<int>(renderer_->NativeHandle(renderer_->TargetTexture(target)));
    const std::string video = Record(folder.Path().string(), name, 90, 1080, 1920, 3000);
    ASSERT_FALSE(video.empty());

    nlohmann::json probe = test::Probe(video, true);
    nlohmann::json stream = test::StreamOf(probe, "video");
    EXPECT_EQ(stream.value("codec_name", ""), "h264");
    EXPECT_EQ(stream.value("width", 0), 1080);
    EXPECT_EQ(stream.value("height", 0), 1920);
    EXPECT_EQ(stream.value("nb_read_frames", ""), "90");
    // 90 frames at 30 fps last 3.0 s. The tolerance of 0.02 s is shorter than one frame (0.033 s),
    // so a duration one frame off fails.
    EXPECT_NEAR(std::stod(probe["format"].value("duration", "0")), 3.0, 0.02);
    // Both sides grow by 1.5 (720 to 1080, 1280 to 1920), and the bands must hold in the first and
    // the last frame.
    ExpectBands(video, 0, 1080, 1920);
    ExpectBands(video, 89, 1080, 1920);
    renderer_->DestroyRenderTarget(target);
    renderer_->DestroyTexture(pattern);
}

}  // namespace
}  // namespace kinora::desktop
