#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <string>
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

// kn_TexelAspect is the quad's picture's height over its width, per batch, and exactly the value
// the program would get by dividing kn_TexelSize's own sides (the filters take it instead of
// that division, whose result the grain cells and shapes depend on to the last bit).
TEST_F(MaterialTest, TexelAspectIsThePicturesHeightOverItsWidth) {
    constexpr const char* kAspect = R"(#version 300 es
precision highp float;
uniform vec4 kn_TexelSize;
uniform float kn_TexelAspect;
in vec2 v_uv;
out vec4 color;
void main() { color = vec4(kn_TexelAspect / 4.0, kn_TexelAspect == kn_TexelSize.w / kn_TexelSize.z ? 1.0 : 0.0, 0.0, 1.0); }
)";
    struct Case {
        int width, height;  // 0: no picture (the white texel)
        int red;            // 255 · aspect / 4, rounded
    };
    const Case cases[] = {{720, 1280, 113}, {64, 32, 32}, {3, 7, 149}, {0, 0, 64}, {1280, 720, 36}};
    MaterialId material = renderer_->MakeMaterial({.shader = renderer_->MakeShader({.fragmentSource = kAspect})});
    std::vector<TextureId> pictures;
    for (const Case& c : cases) {
        std::vector<uint8_t> pixels(static_cast<size_t>(c.width) * static_cast<size_t>(c.height) * 4, 255);
        pictures.push_back(c.width ? renderer_->MakeTexture({.width = c.width, .height = c.height, .pixels = pixels.data()})
                                   : TextureId{});
    }
    renderer_->BeginPass({.clearColor = Color::Black()});
    for (size_t i = 0; i < std::size(cases); ++i) {
        Quad q = ColorQuad(static_cast<float>(i) * 12.0f, 0, 12, 64, Color::White());
        q.texture = pictures[i];
        q.material = material;
        renderer_->Draw(q);
    }
    renderer_->EndPass();
    Image image;
    ASSERT_TRUE(renderer_->ReadDefaultTarget(image));
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(std::to_string(cases[i].width) + "x" + std::to_string(cases[i].height));
        EXPECT_TRUE(Near(At(image, static_cast<int>(i) * 12 + 6, 32), {cases[i].red, 255, 0, 255}, 1));
    }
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

// A program that reads beside v_uv and keeps an opaque picture opaque (its alpha a mean of the
// texel alphas it reads, times the tint's) is drawn without blending only where that changes
// nothing: the pixels must be those of the undeclared program, over a ground that would show
// through anything blended, for an opaque picture, a see-through tint and a picture with
// see-through texels; and point sampling allowed, drawn texel for pixel with taps on whole
// texels, the same again.
constexpr const char* kTwoTaps = R"(#version 300 es
precision highp float;
uniform sampler2D kn_MainTex;
uniform vec4 kn_TexelSize;
in vec2 v_uv;
in vec4 v_color;
out vec4 color;
void main() {
    vec4 a = texture(kn_MainTex, v_uv), b = texture(kn_MainTex, v_uv + vec2(kn_TexelSize.x, 0.0));
    color = vec4(a.rgb * 0.7 + b.gbr * 0.3, (a.a + b.a) * 0.5) * v_color;
}
)";

class KeptOpaque : public RenderTest, public ::testing::WithParamInterface<Placement> {};

TEST_P(KeptOpaque, DrawsTheSamePixelsAsTheUndeclaredProgram) {
    const Placement& c = GetParam();
    std::vector<uint8_t> pixels(16 * 16 * 4);
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = i % 4 == 3 ? (i / 4 % 5 == 0 ? c.texelAlpha : 255) : static_cast<uint8_t>((i * 97 + i / 64 * 31) % 256);
    TextureId picture = renderer_->MakeTexture({.width = 16, .height = 16, .pixels = pixels.data()});
    auto draw = [&](bool declared) {
        MaterialId material = renderer_->MakeMaterial({.shader = renderer_->MakeShader(
                                                           {.fragmentSource = kTwoTaps, .pointSampled = declared,
                                                            .keepsOpaque = declared})});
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
    const Image plain = draw(false), declared = draw(true);
    ASSERT_EQ(plain.pixels.size(), declared.pixels.size());
    int worst = 0;
    for (size_t i = 0; i < plain.pixels.size(); ++i)
        if (i % 4 != 3) worst = std::max(worst, std::abs(int{plain.pixels[i]} - int{declared.pixels[i]}));
    EXPECT_LE(worst, 1);
}

INSTANTIATE_TEST_SUITE_P(
    RenderTest, KeptOpaque,
    ::testing::Values(Placement{"TexelForPixel", 8, 8, 16, 16, {}, 0, 1, 255},
                      Placement{"TwiceTheSize", 8, 8, 32, 32, {}, 0, 1, 255},
                      Placement{"Turned", 8, 8, 16, 16, {}, 30, 1, 255},
                      Placement{"SeeThroughTint", 8, 8, 16, 16, {}, 0, 0.5f, 255},
                      Placement{"SeeThroughTexels", 8, 8, 16, 16, {}, 0, 1, 40},
                      Placement{"SeeThroughTexelsScaled", 8, 8, 24, 16, {}, 0, 1, 40}),
    [](const ::testing::TestParamInfo<Placement>& placement) { return std::string(placement.param.name); });

// A mostly transparent picture (text, a sprite) blended texel for pixel is drawn only over its
// ink, the box outside which every texel's alpha is 0: the pixels must be those of the whole
// quad, over a target that holds something, wherever the quad is placed and whichever part of
// the picture it shows. The reference draws through an undeclared copy of the same program (no
// assumption about its alpha: the whole quad); the picture is point-sampled in both. Either
// program kind: pointwise, or read at v_uv with an alpha of its own (a coverage, as the
// transition programs make) that keeps transparent texels transparent.
constexpr const char* kPictureTimesCoverage = R"(#version 300 es
precision highp float;
uniform sampler2D kn_MainTex;
in vec2 v_uv;
in vec4 v_color;
out vec4 color;
void main() {
    vec4 c = texture(kn_MainTex, v_uv) * v_color;
    c.a *= 0.3 + 0.7 * fract(gl_FragCoord.x * 0.37 + gl_FragCoord.y * 0.11);
    color = c;
}
)";

struct InkCase {
    const char* name;
    float x, y, w, h;
    UvRect uv;
    float rotation;
    float alpha;  // of the tint
    bool moveInk;  // the picture is updated first with its ink elsewhere
    bool drawsAnything;
    bool ownAlpha = false;  // kPictureTimesCoverage, declared read at v_uv (else pointwise)
};

class InkOnly : public RenderTest, public ::testing::WithParamInterface<InkCase> {};

TEST_P(InkOnly, DrawsTheSamePixelsAsTheWholeQuad) {
    const InkCase& c = GetParam();
    // 16 x 16: ink in columns 4 … 10 of rows 5 … 12, and one texel at column 13, row 2; or,
    // moved, in columns 0 … 2 of rows 9 … 15.
    auto picture = [](bool moved) {
        std::vector<uint8_t> pixels(16 * 16 * 4, 0);
        for (int y = 0; y < 16; ++y) {
            for (int x = 0; x < 16; ++x) {
                const bool ink = moved ? x <= 2 && y >= 9 : (x >= 4 && x <= 10 && y >= 5 && y <= 12) || (x == 13 && y == 2);
                if (!ink) continue;
                uint8_t* p = &pixels[(y * 16 + x) * 4];
                p[0] = static_cast<uint8_t>(x * 16), p[1] = static_cast<uint8_t>(y * 16), p[2] = 200;
                p[3] = static_cast<uint8_t>(60 + (x * 7 + y * 13) % 196);
            }
        }
        return pixels;
    };
    const std::vector<uint8_t> first = picture(false), moved = picture(true);
    TextureId ink = renderer_->MakeTexture({.width = 16, .height = 16, .pixels = first.data(),
                                            .filter = TextureFilter::Nearest});
    if (c.moveInk) {
        ASSERT_TRUE(renderer_->UpdateTexture(ink, 16, 16, moved.data()));
    }
    std::vector<uint8_t> ground(64 * 64 * 4);
    for (size_t i = 0; i < ground.size(); ++i) ground[i] = i % 4 == 3 ? 255 : static_cast<uint8_t>((i * 37) % 251);
    TextureId under = renderer_->MakeTexture({.width = 64, .height = 64, .pixels = ground.data()});
    auto draw = [&](bool declared, bool& drawn) {
        MaterialId material = renderer_->MakeMaterial({.shader = renderer_->MakeShader(
                                                           {.fragmentSource = c.ownAlpha ? kPictureTimesCoverage : kPictureTimesTint,
                                                            .pointwise = declared && !c.ownAlpha,
                                                            .readsAtUv = declared && c.ownAlpha})});
        Quad back = ColorQuad(0, 0, 64, 64, Color::White());
        back.texture = under;
        Quad q = ColorQuad(c.x, c.y, c.w, c.h, {1, 1, 1, c.alpha});
        q.texture = ink;
        q.material = material;
        q.uv = c.uv;
        q.rotation = c.rotation;
        renderer_->BeginPass();
        renderer_->Draw(back);
        drawn = renderer_->Draw(q);
        renderer_->EndPass();
        Image image;
        EXPECT_TRUE(renderer_->ReadDefaultTarget(image));
        return image;
    };
    bool wholeDrawn = false, inkDrawn = false;
    const Image whole = draw(false, wholeDrawn), inkOnly = draw(true, inkDrawn);
    EXPECT_TRUE(wholeDrawn);
    EXPECT_EQ(inkDrawn, c.drawsAnything);
    ASSERT_EQ(whole.pixels.size(), inkOnly.pixels.size());
    int differ = 0;
    for (size_t i = 0; i < whole.pixels.size(); ++i) differ += whole.pixels[i] != inkOnly.pixels[i];
    EXPECT_EQ(differ, 0);
    // The ink did land (not a test of two empty draws).
    int changed = 0;
    for (size_t i = 0; i < whole.pixels.size(); ++i) changed += whole.pixels[i] != ground[i];
    EXPECT_EQ(changed > 0, c.drawsAnything);
}

INSTANTIATE_TEST_SUITE_P(
    RenderTest, InkOnly,
    ::testing::Values(InkCase{"TexelForPixel", 8, 8, 16, 16, {}, 0, 1, false, true},
                      InkCase{"SeeThroughTint", 8, 8, 16, 16, {}, 0, 0.5f, false, true},
                      InkCase{"PartOfThePicture", 20, 30, 8, 12, {0.375f, 0.125f, 0.5f, 0.75f}, 0, 1, false, true},
                      InkCase{"FlippedAcross", 8, 8, 16, 16, {1, 0, -1, 1}, 0, 1, false, true},
                      InkCase{"FlippedUpsideDown", 8, 8, 16, 16, {0, 1, 1, -1}, 0, 1, false, true},
                      InkCase{"PartlyOffTheTarget", -7, 53, 16, 16, {}, 0, 1, false, true},
                      InkCase{"PastThePicturesEdge", 4, 4, 32, 16, {-0.5f, 0, 2, 1}, 0, 1, false, true},
                      InkCase{"HalfPixelAside", 8.5f, 8, 16, 16, {}, 0, 1, false, true},
                      InkCase{"Turned", 30, 30, 16, 16, {}, 90, 1, false, true},
                      InkCase{"ScaledUp", 4, 4, 48, 48, {}, 0, 1, false, true},
                      InkCase{"OnlyTransparentTexels", 8, 8, 4, 4, {0, 0, 0.25f, 0.25f}, 0, 1, false, false},
                      InkCase{"InkMovedByAnUpdate", 8, 8, 16, 16, {}, 0, 1, true, true},
                      InkCase{"OwnAlphaTexelForPixel", 8, 8, 16, 16, {}, 0, 1, false, true, true},
                      InkCase{"OwnAlphaFlippedPartOfThePicture", 20, 30, 8, 12, {0.875f, 0.125f, -0.5f, 0.75f}, 0, 0.5f, false, true, true},
                      InkCase{"OwnAlphaOnlyTransparentTexels", 8, 8, 4, 4, {0, 0, 0.25f, 0.25f}, 0, 1, false, false, true}),
    [](const ::testing::TestParamInfo<InkCase>& c) { return std::string(c.param.name); });

// Point sampling allowed is not reading at v_uv: a program that reads beside v_uv paints its
// own colour where the picture is transparent, and it must be drawn over the whole quad, not
// cut to the picture's ink.
TEST_F(MaterialTest, PointSampledProgramsAreNotCutToThePicturesInk) {
    std::vector<uint8_t> pixels(16 * 16 * 4, 0);
    for (int y = 6; y < 10; ++y)
        for (int x = 6; x < 10; ++x) pixels[(y * 16 + x) * 4 + 3] = 255;
    TextureId picture = renderer_->MakeTexture({.width = 16, .height = 16, .pixels = pixels.data()});
    constexpr const char* kOwnColour = R"(#version 300 es
precision highp float;
uniform sampler2D kn_MainTex;
uniform vec4 kn_TexelSize;
in vec2 v_uv;
in vec4 v_color;
out vec4 color;
void main() { color = vec4(0.0, 0.0, 1.0, 0.5 + 0.5 * texture(kn_MainTex, v_uv + vec2(kn_TexelSize.x, 0.0)).a); }
)";
    MaterialId material = renderer_->MakeMaterial(
        {.shader = renderer_->MakeShader({.fragmentSource = kOwnColour, .pointSampled = true})});
    Quad q = ColorQuad(8, 8, 16, 16, Color::White());
    q.texture = picture;
    q.material = material;
    renderer_->BeginPass({.clearColor = {1, 0, 0, 1}});
    EXPECT_TRUE(renderer_->Draw(q));
    renderer_->EndPass();
    Image image;
    ASSERT_TRUE(renderer_->ReadDefaultTarget(image));
    EXPECT_TRUE(Near(At(image, 9, 9), {128, 0, 128, 255}, 3));    // a corner, far from the ink
    EXPECT_TRUE(Near(At(image, 14, 14), {0, 0, 255, 255}, 3));    // on the ink
}

}  // namespace
}  // namespace kn::test
