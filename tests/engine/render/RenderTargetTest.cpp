#include "engine/log/Log.h"
#include "tests/engine/render/RenderTestFixture.h"

namespace kn::test {
namespace {

TEST_F(RenderTest, RenderTargetResizesKeepingItsNativeHandle) {
    RenderTargetId target = renderer_->MakeRenderTarget({.width = 32, .height = 32, .label = "camera"});
    ASSERT_EQ(renderer_->State(target), ResourceState::Valid);
    const uint32_t handle = renderer_->NativeHandle(renderer_->TargetTexture(target));
    ASSERT_NE(handle, 0u);

    ASSERT_TRUE(renderer_->ResizeRenderTarget(target, 96, 24));
    EXPECT_EQ(renderer_->TargetSize(target), (Vec2{96, 24}));
    EXPECT_EQ(renderer_->TextureSize(renderer_->TargetTexture(target)), (Vec2{96, 24}));
    EXPECT_EQ(renderer_->NativeHandle(renderer_->TargetTexture(target)), handle);

    renderer_->BeginPass({.target = target, .clearColor = {0, 0, 1, 1}});
    renderer_->Draw(ColorQuad(80, 16, 16, 8, {1, 0, 0, 1}));  // the top-right corner
    renderer_->EndPass();
    Image image;
    ASSERT_TRUE(renderer_->ReadPixels(target, image));
    ASSERT_EQ(image.width, 96);
    ASSERT_EQ(image.height, 24);
    EXPECT_TRUE(Near(image.Pixel(95, 0), kRed));
    EXPECT_TRUE(Near(image.Pixel(79, 0), kBlue));
    EXPECT_TRUE(Near(image.Pixel(95, 8), kBlue));
}

TEST_F(RenderTest, RenderedTargetSamplesUprightInAnotherPass) {
    // Draw a red top half into a target, then show the target's texture full screen.
    RenderTargetId target = renderer_->MakeRenderTarget({.width = 16, .height = 16});
    renderer_->BeginPass({.target = target, .clearColor = {0, 0, 1, 1}});
    renderer_->Draw(ColorQuad(0, 8, 16, 8, {1, 0, 0, 1}));
    renderer_->EndPass();
    Quad q = ColorQuad(0, 0, 64, 64, Color::White());
    q.texture = renderer_->TargetTexture(target);
    renderer_->BeginPass();
    renderer_->Draw(q);
    renderer_->EndPass();
    Image image;
    ASSERT_TRUE(renderer_->ReadDefaultTarget(image));
    EXPECT_TRUE(Near(At(image, 32, 56), kRed));
    EXPECT_TRUE(Near(At(image, 32, 8), kBlue));
    Image direct;
    ASSERT_TRUE(renderer_->ReadPixels(renderer_->TargetTexture(target), direct));
    EXPECT_TRUE(Near(direct.Pixel(8, 2), kRed));  // top row first
}

TEST_F(RenderTest, DefaultTargetResizeChangesTheReadBack) {
    ASSERT_TRUE(context_->Resize(40, 20));
    renderer_->BeginPass({.clearColor = {0, 1, 0, 1}});
    renderer_->Draw(ColorQuad(30, 0, 10, 10, {1, 0, 0, 1}));
    renderer_->EndPass();
    Image image;
    ASSERT_TRUE(renderer_->ReadDefaultTarget(image));
    ASSERT_EQ(image.width, 40);
    ASSERT_EQ(image.height, 20);
    EXPECT_TRUE(Near(image.Pixel(39, 19), kRed));
    EXPECT_TRUE(Near(image.Pixel(39, 0), kGreen));
    LogCapture log;
    EXPECT_FALSE(context_->Resize(0, 10));
    EXPECT_TRUE(log.ContainsPrefix(LogLevel::Error, "render: default target size 0x10"));
}

TEST_F(RenderTest, TargetKeepsContentsWhenAsked) {
    RenderTargetId target = renderer_->MakeRenderTarget({.width = 8, .height = 8});
    renderer_->BeginPass({.target = target, .clearColor = {0, 0, 1, 1}});
    renderer_->EndPass();
    renderer_->BeginPass({.target = target, .keepContents = true});
    renderer_->Draw(ColorQuad(0, 0, 4, 8, {1, 0, 0, 1}));
    renderer_->EndPass();
    Image image;
    ASSERT_TRUE(renderer_->ReadPixels(target, image));
    EXPECT_TRUE(Near(image.Pixel(1, 4), kRed));
    EXPECT_TRUE(Near(image.Pixel(6, 4), kBlue));
}

TEST_F(RenderTest, DestroyedTargetIsGoneAndPassFallsBackToDefault) {
    RenderTargetId target = renderer_->MakeRenderTarget({.width = 8, .height = 8});
    TextureId texture = renderer_->TargetTexture(target);
    renderer_->DestroyRenderTarget(target);
    EXPECT_EQ(renderer_->State(target), ResourceState::Invalid);
    EXPECT_EQ(renderer_->State(texture), ResourceState::Invalid);
    LogCapture log;
    renderer_->BeginPass({.target = target, .clearColor = {0, 1, 0, 1}});
    renderer_->EndPass();
    EXPECT_TRUE(log.ContainsPrefix(LogLevel::Error, "render: pass into a render target that is not valid"));
    Image image;
    ASSERT_TRUE(renderer_->ReadDefaultTarget(image));
    EXPECT_TRUE(Near(image.Pixel(0, 0), kGreen));
}

}  // namespace
}  // namespace kn::test

namespace kn::test {

TEST_F(RenderTest, TextureIsReadBackByItsNativeHandle) {
    RenderTargetId target = renderer_->MakeRenderTarget({.width = 8, .height = 4});
    renderer_->BeginPass({.target = target, .clearColor = Color{0, 1, 0, 1}});
    renderer_->EndPass();
    uint32_t handle = renderer_->NativeHandle(renderer_->TargetTexture(target));
    Image image;
    ASSERT_TRUE(renderer_->ReadNativeTexture(handle, image));
    EXPECT_EQ(image.width, 8);
    EXPECT_EQ(image.height, 4);
    EXPECT_TRUE(Near(image.Pixel(3, 2), {0, 255, 0, 255}));
    renderer_->DestroyRenderTarget(target);
    EXPECT_FALSE(renderer_->ReadNativeTexture(handle, image)) << "a destroyed texture's name reads nothing";
    EXPECT_FALSE(renderer_->ReadNativeTexture(0, image));
}

}  // namespace kn::test
