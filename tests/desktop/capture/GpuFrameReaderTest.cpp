// Frames converted on the GPU reach the video as the CPU conversion makes them: same colours,
// same places, within the encoder's error; with and without scaling.
#include "desktop/capture/GpuFrameReader.h"

#include "desktop/media/VideoEncoder.h"
#include "engine/render/HeadlessGpuContext.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Engine.h"
#include "tests/desktop/media/MediaTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

namespace kinora::desktop {
namespace {

class GpuFrameReaderTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string why;
        if (!kn::HeadlessGpuContext::DisplayAvailable(&why)) GTEST_SKIP() << "no EGL display: " << why;
        context_ = kn::HeadlessGpuContext::Create({64, 64});
        ASSERT_NE(context_, nullptr);
        renderer_ = std::make_unique<kn::Renderer>(*context_);
        ASSERT_TRUE(renderer_->Valid());
    }

    // A picture with hard colour edges and a smooth ramp: both conversions' chroma and luma show.
    kn::TextureId Picture(int width, int height) {
        kn::Image image = kn::Image::Blank(width, height);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                const bool top = y < height / 2;
                const auto ramp = static_cast<uint8_t>(x * 255 / (width - 1));
                image.SetPixel(x, y, top ? std::array<uint8_t, 4>{static_cast<uint8_t>(x < width / 2 ? 220 : 30), 60,
                                                                 static_cast<uint8_t>(x < width / 2 ? 40 : 200), 255}
                                         : std::array<uint8_t, 4>{ramp, ramp, ramp, 255});
            }
        return renderer_->MakeTextureFrom(image, kn::TextureFilter::Linear);
    }

    // Records `frames` frames of the texture through a reader going `way`; the decoded RGB of
    // the last frame.
    std::vector<uint8_t> Record(GpuFrameReader::Way way, kn::TextureId texture, int width, int height,
                                int64_t& gpuFrames) {
        GpuFrameReader reader(*renderer_, way);
        VideoEncoder encoder;
        VideoEncoderSettings settings{width, height, 30, 4000};
        const std::string path = folder_.File(way == GpuFrameReader::Way::Gpu ? "gpu.mp4" : "cpu.mp4");
        EXPECT_TRUE(encoder.Open(path, settings)) << encoder.LastError();
        std::string error;
        for (int i = 0; i < 5; ++i)
            EXPECT_TRUE(reader.Take(renderer_->NativeHandle(texture), encoder, error)) << error;
        EXPECT_TRUE(reader.Drain(encoder, error)) << error;
        MediaResult done = encoder.Finish();
        EXPECT_TRUE(done.ok) << done.error;
        gpuFrames = reader.GpuFrames();
        return test::DecodeFrameRgb(path, 4, width, height);
    }

    void Compare(int sourceWidth, int sourceHeight, int width, int height) {
        const kn::TextureId texture = Picture(sourceWidth, sourceHeight);
        int64_t gpuFrames = 0, unused = 0;
        const std::vector<uint8_t> gpu = Record(GpuFrameReader::Way::Gpu, texture, width, height, gpuFrames);
        const std::vector<uint8_t> cpu = Record(GpuFrameReader::Way::Cpu, texture, width, height, unused);
        ASSERT_EQ(gpuFrames, 5) << "the GPU way was not taken";
        ASSERT_EQ(gpu.size(), cpu.size());
        ASSERT_FALSE(gpu.empty());
        double sum[3] = {}, absolute = 0.0;
        for (size_t i = 0; i < gpu.size(); ++i) {
            sum[i % 3] += static_cast<double>(gpu[i]) - static_cast<double>(cpu[i]);
            absolute += std::abs(static_cast<double>(gpu[i]) - static_cast<double>(cpu[i]));
        }
        const double pixels = static_cast<double>(gpu.size() / 3);
        for (int c = 0; c < 3; ++c) EXPECT_LT(std::abs(sum[c] / pixels), 1.5) << "colour shifted in channel " << c;
        EXPECT_LT(absolute / static_cast<double>(gpu.size()), 3.0);
        // And the picture is where it belongs: the red quarter at the top left.
        const size_t topLeft = (static_cast<size_t>(height / 4) * static_cast<size_t>(width) + static_cast<size_t>(width / 4)) * 3;
        EXPECT_NEAR(gpu[topLeft], 220, 16);
        EXPECT_NEAR(gpu[topLeft + 2], 40, 16);
    }

    test::ScratchFolder folder_;
    std::unique_ptr<kn::HeadlessGpuContext> context_;
    std::unique_ptr<kn::Renderer> renderer_;
};

TEST_F(GpuFrameReaderTest, AtTheEncodersSizeBothWaysGiveTheSameFrames) { Compare(64, 48, 64, 48); }

TEST_F(GpuFrameReaderTest, ScaledToTheEncodersSizeBothWaysGiveTheSameFrames) { Compare(96, 72, 64, 48); }

TEST_F(GpuFrameReaderTest, AWidthTheGpuCannotPackGoesTheCpuWay) {
    const kn::TextureId texture = Picture(36, 20);
    GpuFrameReader reader(*renderer_, GpuFrameReader::Way::Gpu);
    VideoEncoder encoder;
    ASSERT_TRUE(encoder.Open(folder_.File("odd.mp4"), VideoEncoderSettings{36, 20, 30, 500}));
    std::string error;
    ASSERT_TRUE(reader.Take(renderer_->NativeHandle(texture), encoder, error)) << error;
    EXPECT_EQ(reader.CpuFrames(), 1);
    EXPECT_FALSE(reader.Take(12345, encoder, error)) << "no such texture";
    EXPECT_TRUE(encoder.Finish().ok);
}

// Reading late: each frame reaches the video as it was when taken, in order, the first and the
// last included, however the frames around it draw into the same texture.
struct LateCase {
    const char* name;
    int takes;             // frames taken
    int every;             // a frame is taken every `every` frames; all frames draw
    bool stepBeforeDrain;  // a frame runs (reading the last one) before the recording ends
    bool destroyTarget;    // the texture is deleted between the last Take and the end
};

TEST_F(GpuFrameReaderTest, ReadingLateKeepsEveryFrameInOrder) {
    const LateCase cases[] = {
        {"every frame taken, the end in the same frame", 5, 1, false, false},
        {"every other frame taken, the one between drawn too", 4, 2, false, false},
        {"a frame runs before the end", 3, 1, true, false},
        {"the texture deleted before the end", 3, 1, false, true},
        {"a single frame", 1, 1, false, false},
    };
    const int width = 64, height = 48;
    // Frame n of the engine clears the target to Colour(n): neighbouring frames differ a lot.
    auto colour = [](int64_t n) {
        return std::array<int, 3>{static_cast<int>((n * 70) % 200) + 30, static_cast<int>(220 - (n * 50) % 180),
                                  (n % 2) ? 200 : 40};
    };
    for (const LateCase& c : cases) {
        SCOPED_TRACE(c.name);
        kn::Engine engine;
        engine.CreateScene("s");
        const kn::RenderTargetId target = renderer_->MakeRenderTarget({width, height});
        bool drawing = true;
        engine.AddHook(kn::FramePhase::Render, [&] {
            if (!drawing) return;
            const auto rgb = colour(engine.time().frameCount);
            kn::PassDesc pass;
            pass.target = target;
            pass.clearColor = kn::Color{static_cast<float>(rgb[0]) / 255.0f, static_cast<float>(rgb[1]) / 255.0f,
                                        static_cast<float>(rgb[2]) / 255.0f, 1.0f};
            renderer_->BeginPass(pass);
            renderer_->EndPass();
        });
        GpuFrameReader reader(*renderer_, GpuFrameReader::Way::Cpu);
        reader.ReadBeforeDrawing(engine);
        VideoEncoder encoder;
        const std::string path = folder_.File("late.mp4");
        ASSERT_TRUE(encoder.Open(path, VideoEncoderSettings{width, height, 30, 4000})) << encoder.LastError();
        std::vector<int64_t> taken;  // the engine frame each recorded frame was taken at
        std::string error;
        const uint32_t name = renderer_->NativeHandle(renderer_->TargetTexture(target));
        while (static_cast<int>(taken.size()) < c.takes) {
            engine.Step();
            if (engine.time().frameCount % c.every != 0) continue;
            ASSERT_TRUE(reader.Take(name, encoder, error)) << error;
            taken.push_back(engine.time().frameCount);
        }
        if (c.destroyTarget) renderer_->DestroyRenderTarget(target);
        if (c.stepBeforeDrain) engine.Step();  // draws the next colour into the texture
        drawing = false;
        ASSERT_TRUE(reader.Drain(encoder, error)) << error;
        EXPECT_EQ(reader.CpuFrames(), c.takes);
        ASSERT_TRUE(encoder.Finish().ok);
        ASSERT_EQ(std::stoi(test::StreamOf(test::Probe(path, true), "video").value("nb_read_frames", "0")), c.takes);
        for (int i = 0; i < c.takes; ++i) {
            SCOPED_TRACE("recorded frame " + std::to_string(i));
            const std::vector<uint8_t> rgb = test::DecodeFrameRgb(path, i, width, height);
            ASSERT_EQ(rgb.size(), static_cast<size_t>(width * height * 3));
            const size_t centre = (static_cast<size_t>(height / 2) * width + width / 2) * 3;
            const auto want = colour(taken[static_cast<size_t>(i)]);
            for (int k = 0; k < 3; ++k) EXPECT_NEAR(rgb[centre + static_cast<size_t>(k)], want[static_cast<size_t>(k)], 12);
        }
        if (!c.destroyTarget) renderer_->DestroyRenderTarget(target);
    }
}

// A recording abandoned mid-way leaves nothing behind: the next one starts with its own first
// frame, and a frame read late for the abandoned one never reaches it.
TEST_F(GpuFrameReaderTest, ReadingLateAbandonedMidWayLeavesNothingForTheNextRecording) {
    const int width = 64, height = 48;
    kn::Engine engine;
    engine.CreateScene("s");
    const kn::RenderTargetId target = renderer_->MakeRenderTarget({width, height});
    kn::Color clear = kn::Color{1.0f, 0.0f, 0.0f, 1.0f};
    engine.AddHook(kn::FramePhase::Render, [&] {
        kn::PassDesc pass;
        pass.target = target;
        pass.clearColor = clear;
        renderer_->BeginPass(pass);
        renderer_->EndPass();
    });
    GpuFrameReader reader(*renderer_, GpuFrameReader::Way::Cpu);
    reader.ReadBeforeDrawing(engine);
    const uint32_t name = renderer_->NativeHandle(renderer_->TargetTexture(target));
    std::string error;
    // Abandoned right after a Take (the frame not read yet), or a frame later (read, not yet
    // handed over).
    for (bool frameAfterLastTake : {false, true}) {
        SCOPED_TRACE(frameAfterLastTake ? "abandoned a frame after the last Take" : "abandoned at the last Take");
        clear = kn::Color{1.0f, 0.0f, 0.0f, 1.0f};
        {
            VideoEncoder abandoned;
            ASSERT_TRUE(abandoned.Open(folder_.File("abandoned.mp4"), VideoEncoderSettings{width, height, 30, 4000}));
            for (int i = 0; i < 3; ++i) {
                engine.Step();
                ASSERT_TRUE(reader.Take(name, abandoned, error)) << error;
            }
            if (frameAfterLastTake) engine.Step();
            reader.Drop();
            EXPECT_TRUE(abandoned.Finish().ok);
        }
        clear = kn::Color{0.0f, 0.0f, 1.0f, 1.0f};
        VideoEncoder encoder;
        const std::string path = folder_.File("next.mp4");
        ASSERT_TRUE(encoder.Open(path, VideoEncoderSettings{width, height, 30, 4000}));
        for (int i = 0; i < 2; ++i) {
            engine.Step();
            ASSERT_TRUE(reader.Take(name, encoder, error)) << error;
        }
        ASSERT_TRUE(reader.Drain(encoder, error)) << error;
        ASSERT_TRUE(encoder.Finish().ok);
        ASSERT_EQ(std::stoi(test::StreamOf(test::Probe(path, true), "video").value("nb_read_frames", "0")), 2);
        for (int i = 0; i < 2; ++i) {
            const std::vector<uint8_t> rgb = test::DecodeFrameRgb(path, i, width, height);
            ASSERT_FALSE(rgb.empty());
            const size_t centre = (static_cast<size_t>(height / 2) * width + width / 2) * 3;
            EXPECT_LT(rgb[centre], 40) << "a red frame of the abandoned recording, frame " << i;
            EXPECT_GT(rgb[centre + 2], 200) << i;
        }
    }
}

}  // namespace
}  // namespace kinora::desktop
