// Frames converted on the GPU reach the video as the CPU conversion makes them: same colours,
// same places, within the encoder's error; with and without scaling.
#include "desktop/capture/GpuFrameReader.h"

#include "desktop/media/VideoEncoder.h"
#include "engine/render/HeadlessGpuContext.h"
#include "engine/render/Renderer.h"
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

}  // namespace
}  // namespace kinora::desktop
