#include <algorithm>
#include <cstdlib>
#include <vector>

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

// A program declared pointwise is drawn point-sampled where its texels land one to one on
// pixels and without blending over an opaque picture: the pixels must be those of the same
// program drawn without the declaration, wherever and however the quad is placed.
constexpr const char* kPictureTimesTint = R"(#version 300 es
precision highp float;
uniform sampler2D kn_MainTex;
in vec2 v_uv;
in vec4 v_color;
out vec4 color;
void main() { color = texture(kn_MainTex, v_uv) * v_color; }
)";

struct Placement {
    const char* name;
    float x, y, w, h;
    UvRect uv;
    float rotation;
    float alpha;      // of the tint
    uint8_t texelAlpha;
};

class PointwisePrograms : public RenderTest, public ::testing::WithParamInterface<Placement> {};

TEST_P(PointwisePrograms, DrawTheSamePixelsAsUndeclaredOnes) {
    const Placement& c = GetParam();
    std::vector<uint8_t> pixels(16 * 16 * 4);
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = i % 4 == 3 ? c.texelAlpha : static_cast<uint8_t>((i * 97 + i / 64 * 31) % 256);
    TextureId picture = renderer_->MakeTexture({.width = 16, .height = 16, .pixels = pixels.data()});
    auto draw = [&](bool pointwise) {
        MaterialId material = renderer_->MakeMaterial(
            {.shader = renderer_->MakeShader({.fragmentSource = kPictureTimesTint, .pointwise = pointwise})});
        Quad q = ColorQuad(c.x, c.y, c.w, c.h, {1, 1, 1, c.alpha});
        q.texture = picture;
        q.material = material;
        q.uv = c.uv;
        q.rotation = c.rotation;
        renderer_->BeginPass({.clearColor = {1, 0, 0, 1}});
        renderer_->Draw(q);
        renderer_->EndPass();
        Image image;
        EXPECT_TRUE(renderer_->ReadDefaultTarget(image));
        return image;
    };
    const Image plain = draw(false), pointwise = draw(true);
    ASSERT_EQ(plain.pixels.size(), pointwise.pixels.size());
    int worst = 0;
    for (size_t i = 0; i < plain.pixels.size(); ++i)
        worst = std::max(worst, std::abs(int{plain.pixels[i]} - int{pointwise.pixels[i]}));
    EXPECT_LE(worst, 1);
}

INSTANTIATE_TEST_SUITE_P(
    RenderTest, PointwisePrograms,
    ::testing::Values(Placement{"TexelForPixel", 8, 8, 16, 16, {}, 0, 1, 255},
                      Placement{"HalfPixelAside", 8.5f, 8, 16, 16, {}, 0, 1, 255},
                      Placement{"QuarterPixelUp", 8, 8.25f, 16, 16, {}, 0, 1, 255},
                      Placement{"TwiceTheSize", 8, 8, 32, 32, {}, 0, 1, 255},
                      Placement{"HalfTheTexelsTexelForPixel", 8, 8, 8, 16, {0.25f, 0, 0.5f, 1}, 0, 1, 255},
                      Placement{"HalfATexelIn", 8, 8, 16, 16, {0.5f / 16, 0, 1, 1}, 0, 1, 255},
                      Placement{"Flipped", 8, 8, 16, 16, {1, 0, -1, 1}, 0, 1, 255},
                      Placement{"Turned", 8, 8, 16, 16, {}, 30, 1, 255},
                      Placement{"SeeThroughTint", 8, 8, 16, 16, {}, 0, 0.5f, 255},
                      Placement{"SeeThroughPicture", 8, 8, 16, 16, {}, 0, 1, 128}),
    [](const ::testing::TestParamInfo<Placement>& placement) { return std::string(placement.param.name); });

}  // namespace
}  // namespace kn::test
