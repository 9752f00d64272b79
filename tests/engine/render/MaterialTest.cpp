#include "engine/log/Log.h"
#include "tests/engine/render/RenderTestFixture.h"

namespace kn::test {
namespace {

constexpr const char* kAmountShader = R"(#version 300 es
precision mediump float;
uniform float amount;
in vec2 v_uv;
in vec4 v_color;
out vec4 color;
void main() { color = vec4(amount, 0.0, 1.0 - amount, 1.0); }
)";

class MaterialTest : public RenderTest {
protected:
    MaterialId MakeAmountMaterial() {
        ShaderId shader = renderer_->MakeShader({.fragmentSource = kAmountShader, .label = "amount"});
        EXPECT_EQ(renderer_->State(shader), ResourceState::Valid);
        return renderer_->MakeMaterial({.shader = shader});
    }
    Image DrawTwo(MaterialId material, float before, float between) {
        renderer_->SetFloat(material, "amount", before);
        Quad left = ColorQuad(0, 0, 32, 64, Color::White());
        left.material = material;
        Quad right = left;
        right.position = {32, 0};
        renderer_->BeginPass({.clearColor = Color::Black()});
        renderer_->Draw(left);
        renderer_->SetFloat(material, "amount", between);
        renderer_->Draw(right);
        renderer_->EndPass();
        Image image;
        EXPECT_TRUE(renderer_->ReadDefaultTarget(image));
        return image;
    }
};

TEST_F(MaterialTest, FloatParameterChangesTheOutput) {
    MaterialId material = MakeAmountMaterial();
    Image image = DrawTwo(material, 1.0f, 1.0f);
    EXPECT_TRUE(Near(At(image, 16, 32), {255, 0, 0, 255}));
    image = DrawTwo(material, 0.25f, 0.25f);
    EXPECT_TRUE(Near(At(image, 16, 32), {64, 0, 191, 255}));
    EXPECT_FLOAT_EQ(renderer_->GetFloat(material, "amount"), 0.25f);
}

TEST_F(MaterialTest, ValueAtDrawTimeIsWhatAQuadShows) {
    // A quad batched before a parameter change keeps the value it was drawn with.
    MaterialId material = MakeAmountMaterial();
    Image image = DrawTwo(material, 0.0f, 1.0f);
    EXPECT_TRUE(Near(At(image, 16, 32), {0, 0, 255, 255}));
    EXPECT_TRUE(Near(At(image, 48, 32), {255, 0, 0, 255}));
}

TEST_F(MaterialTest, UnknownParameterIsKeptAndHarmless) {
    MaterialId material = MakeAmountMaterial();
    renderer_->SetFloat(material, "_NotInTheProgram", 3.0f);
    EXPECT_TRUE(renderer_->HasFloat(material, "_NotInTheProgram"));
    EXPECT_FLOAT_EQ(renderer_->GetFloat(material, "_NotInTheProgram"), 3.0f);
    EXPECT_FALSE(renderer_->HasFloat(material, "other"));
    EXPECT_FLOAT_EQ(renderer_->GetFloat(material, "other", -1.0f), -1.0f);
    Image image = DrawTwo(material, 1.0f, 1.0f);
    EXPECT_TRUE(Near(At(image, 16, 32), {255, 0, 0, 255}));
}

TEST_F(MaterialTest, BrokenProgramFailsWithTheCompilerMessage) {
    LogCapture log;
    ShaderId shader = renderer_->MakeShader({.fragmentSource = "#version 300 es\nvoid main() { nonsense; }\n",
                                             .label = "broken"});
    EXPECT_EQ(renderer_->State(shader), ResourceState::Failed);
    EXPECT_TRUE(log.ContainsPrefix(LogLevel::Error, "render: shader 'broken' failed: fragment stage: "));
    MaterialId material = renderer_->MakeMaterial({.shader = shader});
    EXPECT_EQ(renderer_->State(material), ResourceState::Failed);
    Quad q = ColorQuad(0, 0, 64, 64, Color::White());
    q.material = material;
    renderer_->BeginPass({.clearColor = Color::Black()});
    renderer_->Draw(q);
    renderer_->EndPass();
    Image image;
    ASSERT_TRUE(renderer_->ReadDefaultTarget(image));
    EXPECT_TRUE(Near(At(image, 32, 32), {0, 0, 0, 255}));
}

TEST_F(MaterialTest, ExtraTextureReachesTheProgram) {
    constexpr const char* kTwoTextures = R"(#version 300 es
precision mediump float;
uniform sampler2D kn_MainTex;
uniform sampler2D overlay;
uniform float mixAmount;
in vec2 v_uv;
out vec4 color;
void main() { color = mix(texture(kn_MainTex, v_uv), texture(overlay, v_uv), mixAmount); }
)";
    const uint8_t red[] = {255, 0, 0, 255};
    const uint8_t blue[] = {0, 0, 255, 255};
    TextureId main = renderer_->MakeTexture({.width = 1, .height = 1, .pixels = red});
    TextureId overlay = renderer_->MakeTexture({.width = 1, .height = 1, .pixels = blue});
    MaterialId material = renderer_->MakeMaterial({.shader = renderer_->MakeShader({.fragmentSource = kTwoTextures})});
    renderer_->SetTexture(material, "overlay", overlay);
    renderer_->SetFloat(material, "mixAmount", 1.0f);
    Quad q = ColorQuad(0, 0, 64, 64, Color::White());
    q.texture = main;
    q.material = material;
    renderer_->BeginPass();
    renderer_->Draw(q);
    renderer_->EndPass();
    Image image;
    ASSERT_TRUE(renderer_->ReadDefaultTarget(image));
    EXPECT_TRUE(Near(At(image, 32, 32), kBlue));
}

}  // namespace
}  // namespace kn::test
