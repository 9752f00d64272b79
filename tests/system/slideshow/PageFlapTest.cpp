// Pageturn's flap is drawn as the strip of the screen its program can touch: at every point of
// the turn, on an upright and a landscape target, the strip gives exactly the pixels of the
// whole-screen quad over a picture, and nothing is drawn where the program would leave every
// pixel as it was.
#include <filesystem>
#include <string>

#include "system/slideshow/PageFlap.h"
#include "system/slideshow/TransitionFolder.h"
#include "tests/system/slideshow/SlideshowFixture.h"

namespace kinora::test {
namespace {

class PageFlapStrip : public SlideshowFixture {
protected:
    bool WithGpu() const override { return true; }
};

TEST_F(PageFlapStrip, TheStripDrawsExactlyWhatTheWholeScreenDraws) {
    const std::string program = (std::filesystem::path(TransitionFolder()) / "programs" / "flap.frag").string();
    const kn::MaterialId flap = ui->shaders().MakeMaterial(program);
    ASSERT_TRUE(flap);
    for (kn::Vec2 size : {kn::Vec2{90, 160}, kn::Vec2{160, 90}, kn::Vec2{45, 80}}) {
        const int w = static_cast<int>(size.x), h = static_cast<int>(size.y);
        kn::Image gradient = kn::Image::Blank(w, h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                gradient.SetPixel(x, y, {static_cast<uint8_t>(x * 255 / w), static_cast<uint8_t>(y * 255 / h), 128, 255});
        const kn::TextureId picture = renderer->MakeTextureFrom(gradient);
        const kn::RenderTargetId target = renderer->MakeRenderTarget({.width = w, .height = h});
        auto draw = [&](float progress, bool strip) {
            renderer->SetFloat(flap, "progress", progress);
            renderer->BeginPass({.target = target, .clearColor = kn::Color::Black()});
            kn::Quad under;
            under.size = size;
            under.texture = picture;
            renderer->Draw(under);
            kn::Quad q;
            q.size = size;
            q.material = flap;
            if (!strip || PageFlap::Strip(progress, size, q)) renderer->Draw(q);
            renderer->EndPass();
            kn::Image image;
            EXPECT_TRUE(renderer->ReadPixels(target, image));
            return image;
        };
        const kn::Image bare = draw(0.0f, true);
        for (float progress : {0.0f, 0.01f, 0.1f, 0.25f, 0.4f, 0.5f, 0.6f, 0.75f, 0.9f, 0.96f, 0.99f, 1.0f, 1.5f}) {
            SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h) + " at " + std::to_string(progress));
            const kn::Image whole = draw(progress, false);
            const kn::Image cut = draw(progress, true);
            EXPECT_TRUE(whole.pixels == cut.pixels);
            kn::Quad q;
            const bool drawn = PageFlap::Strip(progress, size, q);
            // Where the strip is left out, the whole-screen program changes nothing either; where
            // it is drawn, the flap shows.
            EXPECT_EQ(drawn, whole.pixels != bare.pixels);
        }
        renderer->DestroyRenderTarget(target);
        renderer->DestroyTexture(picture);
    }
}

}  // namespace
}  // namespace kinora::test
