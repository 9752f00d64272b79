// The renderer on an SDL2 window (SDL's offscreen video driver, so no display is needed).
// A window's framebuffer keeps row 0 at the bottom: drawing and read-back must still agree
// with the offscreen convention.
#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/render/HeadlessGpuContext.h"
#include "engine/render/Renderer.h"
#include "engine/render/WindowGpuContext.h"
#include "tests/engine/render/RenderTestFixture.h"

namespace kn::test {
namespace {

TEST(WindowContextTest, DrawsUprightAndReadsBackTopRowFirst) {
    std::string why;
    if (!HeadlessGpuContext::DisplayAvailable(&why)) GTEST_SKIP() << "no EGL display on this machine: " << why;
    ::setenv("SDL_VIDEODRIVER", "offscreen", 0);
    auto window = WindowGpuContext::Create({.width = 48, .height = 32, .hidden = true, .noVsync = true});
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->Width(), 48);
    EXPECT_EQ(window->Height(), 32);
    EXPECT_TRUE(window->HasStencil());
    Renderer renderer(*window);
    ASSERT_TRUE(renderer.Valid());

    // Red in the bottom-left corner, and a render target shown on the top half.
    RenderTargetId target = renderer.MakeRenderTarget({.width = 8, .height = 8});
    renderer.BeginPass({.target = target, .clearColor = {0, 1, 0, 1}});
    renderer.EndPass();
    renderer.BeginPass({.clearColor = {0, 0, 1, 1}});
    renderer.Draw(ColorQuad(0, 0, 8, 4, {1, 0, 0, 1}));
    Quad top = ColorQuad(0, 16, 48, 16, Color::White());
    top.texture = renderer.TargetTexture(target);
    renderer.Draw(top);
    // A mask works on the window's stencil too.
    renderer.BeginMask();
    renderer.Draw(ColorQuad(40, 0, 8, 8, Color::White()));
    renderer.BeginMaskedContent();
    renderer.Draw(ColorQuad(24, 0, 24, 16, {1, 1, 1, 1}));
    renderer.EndMask();
    renderer.EndPass();
    Image image;
    ASSERT_TRUE(renderer.ReadDefaultTarget(image));
    window->Present();
    ASSERT_EQ(image.width, 48);
    ASSERT_EQ(image.height, 32);
    EXPECT_TRUE(Near(image.Pixel(2, 31), kRed));       // bottom row, left
    EXPECT_TRUE(Near(image.Pixel(2, 26), kBlue));      // above the red bar
    EXPECT_TRUE(Near(image.Pixel(20, 2), kGreen));     // top half shows the target
    EXPECT_TRUE(Near(image.Pixel(44, 28), kWhite));    // inside the mask
    EXPECT_TRUE(Near(image.Pixel(30, 28), kBlue));     // masked out
}

}  // namespace
}  // namespace kn::test
