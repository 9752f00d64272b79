// A colour filter on the slideshow slots stays on while a transition plays: the transition's
// program is drawn composed with the slots' filter, so no frame of a transition shows the
// pictures unfiltered. With the negative filter, red and green pictures show as cyan and
// magenta, both of which have at least as much blue as red or green: a pixel with much less
// blue than red or green is an unfiltered picture.
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>

#include "engine/animation/AnimationPlayer.h"
#include "engine/log/Log.h"
#include "system/effects/FilterMaterials.h"
#include "system/slideshow/TransitionFolder.h"
#include "tests/system/slideshow/SlideshowFixture.h"

namespace kinora::test {
namespace {

kn::Image Solid(std::array<uint8_t, 4> rgba) {
    kn::Image image = kn::Image::Blank(90, 160);
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) image.SetPixel(x, y, rgba);
    return image;
}

struct Census {
    int unfiltered = 0;  // blue well below red or green
    int cyan = 0;        // the red picture, filtered
    int magenta = 0;     // the green picture, filtered
    int pixels = 0;
};
Census Count(const kn::Image& frame) {
    Census n;
    for (int y = 0; y < frame.height; ++y)
        for (int x = 0; x < frame.width; ++x) {
            const auto p = frame.Pixel(x, y);
            const int r = p[0], g = p[1], b = p[2];
            ++n.pixels;
            if (std::max(r, g) - b > 40) ++n.unfiltered;
            if (r < 90 && g > 160 && b > 160) ++n.cyan;
            if (g < 90 && r > 160 && b > 160) ++n.magenta;
        }
    return n;
}

class TransitionFilter : public SlideshowFixture {
protected:
    bool WithGpu() const override { return true; }
    void SetUp() override {
        SlideshowFixture::SetUp();
        if (IsSkipped()) return;
        ui->SetScreenShown(false);
        red = SlidePicture(OwnedSprite::FromImage(Solid({220, 30, 30, 255})));
        green = SlidePicture(OwnedSprite::FromImage(Solid({30, 220, 30, 255})));
        filters = FilterMaterials::MakeAll(*renderer, ui->shaders());
        c->ShowPicture(0, red);
        c->ShowPicture(1, green);
        Filter(FilterEffect::negative);
    }
    void Filter(FilterEffect filter) {
        slideshow.slot0->material = slideshow.slot1->material = filters[static_cast<size_t>(filter)];
    }
    kn::Image Drawn() {
        ui->RequestCameraImages();
        engine.Step();
        kn::Image image;
        EXPECT_TRUE(ui->ReadCameraImage(*slideshow.camera, image));
        return image;
    }
    int Frames(const std::string& clip) {
        auto set = kn::AnimationClipSet::LoadFolder(TransitionFolder());
        const kn::AnimationClip* found = set->Find(clip);
        return found ? static_cast<int>(found->length * 60.0) : 0;
    }

    SlidePicture red, green;
    std::array<kn::MaterialId, kFilterEffectCount> filters{};
};

// One of each transition program (reveal shapes, the page's flap, blur, mosaic) and clips
// without a program of their own.
TEST_F(TransitionFilter, EveryFrameOfATransitionIsFiltered) {
    kn::AnimationPlayer& player = *slideshow.animator;
    kn::LogCapture log;
    const Census before = Count(Drawn());
    ASSERT_EQ(before.unfiltered, 0);
    ASSERT_GT(before.cyan, before.pixels * 9 / 10) << "the filter does not show at rest";
    for (const char* name : {"heart", "wipeleft", "dissolve", "pageturn", "blur", "pixelize", "card", "fade"}) {
        SCOPED_TRACE(name);
        c->ShowPicture(0, red);
        c->ShowPicture(1, green);
        const int frames = Frames(name);
        ASSERT_GT(frames, 4);
        ASSERT_TRUE(player.SetTrigger(name));
        int mostMagenta = 0;
        for (int k = 1; k < frames; k += std::max(1, frames / 6)) {
            while (player.IsPlaying() && static_cast<int>(player.ClipTime() * 60.0 + 0.5) < k - 1) engine.Step();
            ASSERT_TRUE(player.IsPlaying());
            const Census n = Count(Drawn());
            EXPECT_EQ(n.unfiltered, 0) << "frame " << k << " of " << frames;
            mostMagenta = std::max(mostMagenta, n.magenta);
        }
        EXPECT_GT(mostMagenta, 0) << "the incoming picture never showed, filtered";
        while (player.IsPlaying()) engine.Step();
        EXPECT_EQ(slideshow.slot0->material, filters[static_cast<size_t>(FilterEffect::negative)]);
        EXPECT_EQ(slideshow.slot1->material, filters[static_cast<size_t>(FilterEffect::negative)]);
        const Census after = Count(Drawn());
        EXPECT_EQ(after.unfiltered, 0);
        EXPECT_GT(after.magenta, after.pixels * 9 / 10) << "the new picture, filtered, fills the frame";
    }
    EXPECT_TRUE(log.Texts(kn::LogLevel::Error).empty()) << log.Texts(kn::LogLevel::Error).front();
}

// A filter chosen while a transition plays shows at once, the transition goes on over it, and
// it is the filter the slots keep after the transition (not the one from before it).
TEST_F(TransitionFilter, AFilterChosenMidTransitionStays) {
    kn::AnimationPlayer& player = *slideshow.animator;
    const int frames = Frames("heart");
    ASSERT_GT(frames, 10);
    Drawn();
    ASSERT_TRUE(player.SetTrigger("heart"));
    for (int k = 1; k < frames / 2; ++k) engine.Step();
    Filter(FilterEffect::none);
    const kn::MaterialId plain = filters[static_cast<size_t>(FilterEffect::none)];
    const Census mid = Count(Drawn());
    ASSERT_TRUE(player.IsPlaying());
    EXPECT_NE(slideshow.slot1->material, plain) << "the transition's program was dropped";
    EXPECT_EQ(mid.cyan + mid.magenta, 0) << "the old filter still shows";
    EXPECT_GT(mid.unfiltered, mid.pixels / 10);
    // Still a heart: the frame's middle shows the incoming picture, its corner the outgoing.
    const kn::Image frame = Drawn();
    EXPECT_GT(frame.Pixel(frame.width / 2, frame.height / 2)[1], 150);
    EXPECT_GT(frame.Pixel(2, 2)[0], 150);
    while (player.IsPlaying()) engine.Step();
    EXPECT_EQ(slideshow.slot0->material, plain);
    EXPECT_EQ(slideshow.slot1->material, plain);
}

// Every colour filter composes with every transition program (no name of one clashes with the
// other's), so no filter drops out during any transition.
TEST_F(TransitionFilter, EveryFilterComposesWithEveryTransitionProgram) {
    kn::LogCapture log;
    int pairs = 0;
    for (const char* program : {"reveal", "flap", "blur", "pixelize"})
        for (int f = 0; f < kFilterEffectCount; ++f) {
            const std::string stage = FilterMaterials::ProgramPath(static_cast<FilterEffect>(f));
            SCOPED_TRACE(stage + " with " + program);
            const kn::MaterialId m =
                ui->shaders().MakeComposedMaterial(TransitionFolder() + "/programs/" + program + ".frag", stage);
            EXPECT_TRUE(m);
            pairs += m ? 1 : 0;
        }
    EXPECT_EQ(pairs, 4 * kFilterEffectCount);
    EXPECT_TRUE(log.Texts(kn::LogLevel::Error).empty()) << log.Texts(kn::LogLevel::Error).front();
}

// The reveal program is drawn through a copy compiled for its shape and direction: every
// shape, both ways, at two points of its progress, must give exactly the pixels of the same
// program drawn with them as uniforms (a copy of its file without the constants' pragma).
TEST_F(TransitionFilter, EveryRevealShapeDrawsAsItsUniformProgramDoes) {
    namespace fs = std::filesystem;
    const fs::path programs = fs::path(TransitionFolder()) / "programs";
    const fs::path plain = fs::temp_directory_path() / ("kinora-reveal-" + std::to_string(::getpid()));
    fs::create_directories(plain);
    fs::copy_file(programs / "transition.glsl", plain / "transition.glsl", fs::copy_options::overwrite_existing);
    {
        std::ifstream in(programs / "reveal.frag");
        std::ofstream out(plain / "reveal.frag");
        std::string line;
        int dropped = 0;
        while (std::getline(in, line)) {
            if (line.rfind("#pragma kn_constant", 0) == 0) ++dropped;
            else out << line << "\n";
        }
        ASSERT_EQ(dropped, 1);
    }
    const std::string stage = FilterMaterials::ProgramPath(FilterEffect::vintage);
    const kn::MaterialId constant = ui->shaders().MakeComposedMaterial((programs / "reveal.frag").string(), stage);
    const kn::MaterialId uniform = ui->shaders().MakeComposedMaterial((plain / "reveal.frag").string(), stage);
    fs::remove_all(plain);
    ASSERT_TRUE(constant);
    ASSERT_TRUE(uniform);
    kn::Image gradient = kn::Image::Blank(90, 160);
    for (int y = 0; y < gradient.height; ++y)
        for (int x = 0; x < gradient.width; ++x)
            gradient.SetPixel(x, y, {static_cast<uint8_t>(x * 2), static_cast<uint8_t>(y), static_cast<uint8_t>(255 - y), 255});
    const kn::TextureId picture = renderer->MakeTextureFrom(gradient);
    const kn::RenderTargetId target = renderer->MakeRenderTarget({.width = 90, .height = 160});
    auto draw = [&](kn::MaterialId m, float shape, float invert, float progress) {
        for (auto [name, value] : {std::pair{"shape", shape}, {"invert", invert}, {"progress", progress},
                                   {"softness", 0.02f}, {"count", 5.0f}, {"angle", 30.0f}})
            renderer->SetFloat(m, name, value);
        renderer->BeginPass({.target = target, .clearColor = kn::Color::Black()});
        kn::Quad q;
        q.size = {90, 160};
        q.texture = picture;
        q.material = m;
        renderer->Draw(q);
        renderer->EndPass();
        kn::Image image;
        EXPECT_TRUE(renderer->ReadPixels(target, image));
        return image;
    };
    for (int shape = 0; shape <= 15; ++shape)
        for (float invert : {0.0f, 1.0f})
            for (float progress : {0.3f, 0.7f}) {
                SCOPED_TRACE("shape " + std::to_string(shape) + " invert " + std::to_string(invert) + " at " +
                             std::to_string(progress));
                const kn::Image a = draw(constant, static_cast<float>(shape), invert, progress);
                const kn::Image b = draw(uniform, static_cast<float>(shape), invert, progress);
                EXPECT_TRUE(a.pixels == b.pixels);
            }
    renderer->DestroyRenderTarget(target);
    renderer->DestroyTexture(picture);
}

// The star reveal shows its five points and keeps its five valleys hidden: part way through,
// a point well out along each arm (straight up, then every 72 degrees) is revealed and a point
// out along each valley between two arms, past the inner radius, is not.
TEST_F(TransitionFilter, TheStarRevealsItsFivePointsAndNotItsValleys) {
    const int w = 180, h = 320;
    const kn::TextureId picture = renderer->MakeTextureFrom(Solid({255, 255, 255, 255}));
    const kn::RenderTargetId target = renderer->MakeRenderTarget({.width = w, .height = h});
    const kn::MaterialId star = ui->shaders().MakeMaterial(TransitionFolder() + "/programs/reveal.frag");
    const float progress = 0.15f;
    for (auto [name, value] : {std::pair{"shape", 9.0f}, {"invert", 0.0f}, {"progress", progress},
                               {"softness", 0.006f}, {"count", 0.0f}, {"angle", 0.0f}})
        renderer->SetFloat(star, name, value);
    renderer->BeginPass({.target = target, .clearColor = kn::Color::Black()});
    kn::Quad q;
    q.size = {static_cast<float>(w), static_cast<float>(h)};
    q.texture = picture;
    q.material = star;
    renderer->Draw(q);
    renderer->EndPass();
    kn::Image frame;
    ASSERT_TRUE(renderer->ReadPixels(target, frame));
    // The outer radius in screen widths, as the program grows it: centre to corner x 2.35.
    const float aspect = static_cast<float>(h) / w;
    const float radius = progress * std::hypot(0.5f, 0.5f * aspect) * 2.35f;
    auto at = [&](float degrees, float distance) {  // degrees clockwise from straight up
        const float a = degrees * 3.14159265f / 180.0f;
        const int x = static_cast<int>(w / 2 + std::sin(a) * distance * w);
        const int row = static_cast<int>(h / 2 - std::cos(a) * distance * w);  // row 0 at the top
        return frame.Pixel(x, row)[0];
    };
    for (float arm : {0.0f, 72.0f, 144.0f, 216.0f, 288.0f}) {
        SCOPED_TRACE("arm at " + std::to_string(arm));
        EXPECT_GT(at(arm, radius * 0.85f), 200);
        EXPECT_GT(at(arm + 6.0f, radius * 0.6f), 200);
        EXPECT_LT(at(arm + 36.0f, radius * 0.7f), 50);
        EXPECT_GT(at(arm + 36.0f, radius * 0.3f), 200);
    }
    EXPECT_LT(at(0.0f, radius * 1.15f), 50);  // past the tip
    renderer->DestroyRenderTarget(target);
    renderer->DestroyTexture(picture);
}

}  // namespace
}  // namespace kinora::test
