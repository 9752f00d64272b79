// Programs drawn through variants: constants compiled in from the material's values, and the
// alpha test compiled in only for mask shapes. What shows must be what the plain program with
// uniforms would show, in every case.
#include <string>
#include <vector>

#include "engine/log/Log.h"
#include "tests/engine/render/RenderTestFixture.h"

namespace kn::test {
namespace {

// `mode` picks the colour's recipe (a branch per value, as a transition's shape does); `level`
// is an ordinary parameter that must still reach every variant; `fade` a second constant.
constexpr const char* kModes = R"(#version 300 es
precision highp float;
uniform float mode;
uniform float level;
  uniform float fade;  
in vec2 v_uv;
out vec4 color;
#pragma kn_constant mode fade
void main() {
    int k = int(mode + 0.5);
    vec3 c = vec3(0.0);
    if (k == 0) c = vec3(level, 0.0, 0.0);
    else if (k == 1) c = vec3(0.0, level, 0.0);
    else if (k == 2) c = vec3(0.0, 0.0, level);
    else c = vec3(float(k) / 16.0, level, 1.0);
    color = vec4(c * (1.0 - fade), 1.0);
}
)";

std::array<int, 4> Expected(int mode, float level, float fade) {
    auto byte = [](float v) { return static_cast<int>(v * 255.0f + 0.5f); };
    float r = 0, g = 0, b = 0;
    if (mode == 0) r = level;
    else if (mode == 1) g = level;
    else if (mode == 2) b = level;
    else r = static_cast<float>(mode) / 16.0f, g = level, b = 1.0f;
    return {byte(r * (1 - fade)), byte(g * (1 - fade)), byte(b * (1 - fade)), 255};
}

// Cells of one pass, each a material of its own: more value sets than the program keeps
// variants of, values never set (read as 0), fractions and negatives rounding to a mode.
TEST_F(RenderTest, ConstantsTakeEachMaterialsOwnValue) {
    ShaderId shader = renderer_->MakeShader({.fragmentSource = kModes, .label = "modes"});
    ASSERT_EQ(renderer_->State(shader), ResourceState::Valid);
    struct Cell {
        float mode;
        bool setMode;
        float level;
        float fade;
    };
    std::vector<Cell> cells = {{0, false, 0.8f, 0.0f}, {1.2f, true, 0.4f, 0.25f}, {-0.2f, true, 1.0f, 0.75f},
                               {2.6f, true, 0.6f, 0.0f}};
    for (int i = 0; cells.size() < 48; ++i)  // 12 modes x 4 fades, each set of values once
        cells.push_back({static_cast<float>(i % 12), true, 0.3f + 0.05f * static_cast<float>(i % 13),
                         0.25f * static_cast<float>(i / 12 % 4)});
    std::vector<MaterialId> materials;
    for (const Cell& c : cells) {
        MaterialId m = renderer_->MakeMaterial({.shader = shader});
        if (c.setMode) renderer_->SetFloat(m, "mode", c.mode);
        renderer_->SetFloat(m, "level", c.level);
        renderer_->SetFloat(m, "fade", c.fade);
        materials.push_back(m);
    }
    // 8 columns x 6 rows of 8 x 10 pixels.
    auto x = [](size_t i) { return static_cast<float>(i % 8) * 8.0f; };
    auto y = [](size_t i) { return static_cast<float>(i / 8) * 10.0f; };
    for (int round = 0; round < 2; ++round) {  // the second round draws through kept variants
        SCOPED_TRACE(round);
        renderer_->BeginPass({.clearColor = Color::Black()});
        for (size_t i = 0; i < cells.size(); ++i) {
            Quad q = ColorQuad(x(i), y(i), 8, 10, Color::White());
            q.material = materials[i];
            renderer_->Draw(q);
        }
        renderer_->EndPass();
        Image image;
        ASSERT_TRUE(renderer_->ReadDefaultTarget(image));
        for (size_t i = 0; i < cells.size(); ++i) {
            const Cell& c = cells[i];
            const int mode = c.setMode ? static_cast<int>(c.mode + 0.5f) : 0;
            EXPECT_TRUE(Near(At(image, static_cast<int>(x(i)) + 4, static_cast<int>(y(i)) + 5),
                             Expected(mode, c.level, c.fade)))
                << "cell " << i;
        }
    }
}

// A constant changed between draws of the same material: each quad shows the value it was
// drawn with.
TEST_F(RenderTest, ConstantChangedBetweenDrawsShowsBothValues) {
    ShaderId shader = renderer_->MakeShader({.fragmentSource = kModes});
    MaterialId m = renderer_->MakeMaterial({.shader = shader});
    renderer_->SetFloat(m, "level", 1.0f);
    renderer_->SetFloat(m, "mode", 0.0f);
    renderer_->BeginPass({.clearColor = Color::Black()});
    Quad left = ColorQuad(0, 0, 32, 64, Color::White());
    left.material = m;
    renderer_->Draw(left);
    renderer_->SetFloat(m, "mode", 2.0f);
    Quad right = ColorQuad(32, 0, 32, 64, Color::White());
    right.material = m;
    renderer_->Draw(right);
    renderer_->EndPass();
    Image image;
    ASSERT_TRUE(renderer_->ReadDefaultTarget(image));
    EXPECT_TRUE(Near(At(image, 16, 32), kRed));
    EXPECT_TRUE(Near(At(image, 48, 32), kBlue));
}

TEST_F(RenderTest, ConstantWithoutItsUniformLineIsReportedAndStaysAUniform) {
    const std::string source = std::string(kModes) + "#pragma kn_constant missing\n";
    LogCapture log;
    ShaderId shader = renderer_->MakeShader({.fragmentSource = source.c_str(), .label = "modes"});
    ASSERT_EQ(renderer_->State(shader), ResourceState::Valid);
    EXPECT_TRUE(log.ContainsPrefix(LogLevel::Error, "render: shader 'modes' declares the constant 'missing'"));
    MaterialId m = renderer_->MakeMaterial({.shader = shader});
    renderer_->SetFloat(m, "mode", 1.0f);
    renderer_->SetFloat(m, "level", 1.0f);
    renderer_->BeginPass({.clearColor = Color::Black()});
    Quad q = ColorQuad(0, 0, 64, 64, Color::White());
    q.material = m;
    renderer_->Draw(q);
    renderer_->EndPass();
    Image image;
    ASSERT_TRUE(renderer_->ReadDefaultTarget(image));
    EXPECT_TRUE(Near(At(image, 32, 32), kGreen));
}

// The alpha test of a program that keeps it behind KN_ALPHA_CLIP: mask shapes drawn with the
// program leave its transparent texels out, whether or not the program also has constants and
// whether or not the same program drew pictures before (its variant without the test).
constexpr const char* kClipped = R"(#version 300 es
precision highp float;
uniform sampler2D kn_MainTex;
uniform float kn_AlphaClip;
uniform float gain;
in vec2 v_uv;
in vec4 v_color;
out vec4 color;
void main() {
    vec4 c = texture(kn_MainTex, v_uv) * v_color * vec4(gain, gain, gain, 1.0);
#ifdef KN_ALPHA_CLIP
    if (c.a <= kn_AlphaClip) discard;
#endif
    color = c;
}
)";

struct ClipCase {
    const char* name;
    bool constantGain;  // `gain` declared a constant
    bool drawnBefore;   // the program drew a picture in the pass before the mask
};

class ClippedPrograms : public RenderTest, public ::testing::WithParamInterface<ClipCase> {};

TEST_P(ClippedPrograms, MaskShapesLeaveTransparentTexelsOut) {
    const ClipCase& c = GetParam();
    std::string source = kClipped;
    if (c.constantGain) source += "#pragma kn_constant gain\n";
    ShaderId shader = renderer_->MakeShader({.fragmentSource = source.c_str(), .label = "clipped"});
    ASSERT_EQ(renderer_->State(shader), ResourceState::Valid);
    MaterialId m = renderer_->MakeMaterial({.shader = shader});
    renderer_->SetFloat(m, "gain", 1.0f);
    // 2×1: left texel opaque white, right texel transparent.
    const uint8_t pixels[] = {255, 255, 255, 255, 255, 255, 255, 0};
    TextureId picture = renderer_->MakeTexture({.width = 2, .height = 1, .pixels = pixels,
                                                .filter = TextureFilter::Nearest});
    const RenderTargetId offscreen = renderer_->MakeRenderTarget({.width = 64, .height = 64});
    for (RenderTargetId target : {RenderTargetId{}, offscreen}) {
        SCOPED_TRACE(target ? "render target" : "default target");
        renderer_->BeginPass({.target = target, .clearColor = Color::Black()});
        if (c.drawnBefore) {
            Quad before = ColorQuad(0, 48, 64, 16, Color::White());
            before.texture = picture;
            before.material = m;
            renderer_->Draw(before);  // the top strip: white on the left, nothing on the right
        }
        renderer_->BeginMask();
        Quad shape = ColorQuad(0, 0, 64, 48, Color::White());
        shape.texture = picture;
        shape.material = m;
        renderer_->Draw(shape);
        renderer_->BeginMaskedContent();
        renderer_->Draw(ColorQuad(0, 0, 64, 64, {0, 1, 0, 1}));
        renderer_->EndMask();
        renderer_->EndPass();
        Image image;
        ASSERT_TRUE(target ? renderer_->ReadPixels(target, image) : renderer_->ReadDefaultTarget(image));
        EXPECT_TRUE(Near(At(image, 16, 24), kGreen));
        EXPECT_TRUE(Near(At(image, 48, 24), {0, 0, 0, 255}));
        EXPECT_TRUE(Near(At(image, 16, 56), c.drawnBefore ? std::array<int, 4>{255, 255, 255, 255}
                                                          : std::array<int, 4>{0, 0, 0, 255}));
        EXPECT_TRUE(Near(At(image, 48, 56), {0, 0, 0, 255}));
    }
}

INSTANTIATE_TEST_SUITE_P(
    RenderTest, ClippedPrograms,
    ::testing::Values(ClipCase{"Plain", false, false}, ClipCase{"AfterDrawing", false, true},
                      ClipCase{"WithAConstant", true, false}, ClipCase{"WithAConstantAfterDrawing", true, true}),
    [](const ::testing::TestParamInfo<ClipCase>& p) { return std::string(p.param.name); });


// A material prepared ahead is drawn, the first time, without linking anything, and shows
// exactly what it would have shown unprepared; preparing inside a pass (no warm-up draw then)
// or between passes leaves the pass and the targets as they were.
struct PrepareCase {
    const char* name;
    bool clipped;     // the alpha-tested program, drawn as a mask shape; else the constants
    bool insidePass;  // prepared between two draws of the pass that uses it
};

class PreparedMaterials : public RenderTest, public ::testing::WithParamInterface<PrepareCase> {};

TEST_P(PreparedMaterials, TheFirstDrawLinksNothingAndShowsTheSame) {
    const PrepareCase& c = GetParam();
    const std::string source = c.clipped ? std::string(kClipped) + "#pragma kn_constant gain\n" : kModes;
    ShaderId shader = renderer_->MakeShader({.fragmentSource = source.c_str(), .label = "prepared"});
    ASSERT_EQ(renderer_->State(shader), ResourceState::Valid);
    // Two materials of one program with other constant values: each its own variant.
    MaterialId a = renderer_->MakeMaterial({.shader = shader}), b = renderer_->MakeMaterial({.shader = shader});
    renderer_->SetFloat(a, c.clipped ? "gain" : "mode", 1.0f);
    renderer_->SetFloat(b, c.clipped ? "gain" : "mode", c.clipped ? 0.5f : 2.0f);
    for (MaterialId m : {a, b}) renderer_->SetFloat(m, "level", 1.0f);
    const uint8_t pixels[] = {255, 255, 255, 255, 255, 255, 255, 0};  // opaque, transparent
    TextureId picture = renderer_->MakeTexture({.width = 2, .height = 1, .pixels = pixels,
                                                .filter = TextureFilter::Nearest});
    // The default target holds a picture from before that a kept pass must still show.
    renderer_->BeginPass({.clearColor = {0, 0, 1, 1}});
    renderer_->EndPass();
    if (!c.insidePass) {
        for (MaterialId m : {a, b}) EXPECT_TRUE(renderer_->PrepareMaterial(m, c.clipped));
    }
    const int linked = renderer_->ProgramsLinked();
    renderer_->BeginPass({.keepContents = true});
    renderer_->Draw(ColorQuad(0, 56, 64, 8, {1, 0, 0, 1}));  // the top strip, before
    if (c.insidePass) {
        for (MaterialId m : {a, b}) EXPECT_TRUE(renderer_->PrepareMaterial(m, c.clipped));
    }
    const int drawnFrom = renderer_->ProgramsLinked();
    for (int half = 0; half < 2; ++half) {
        const float x = 32.0f * static_cast<float>(half);
        Quad q = ColorQuad(x, 0, 32, 48, Color::White());
        q.material = half == 0 ? a : b;
        if (c.clipped) {
            q.texture = picture;  // left half of each quad opaque, right half cut out
            renderer_->BeginMask();
            renderer_->Draw(q);
            renderer_->BeginMaskedContent();
            renderer_->Draw(ColorQuad(x, 0, 32, 48, {0, 1, 0, 1}));
            renderer_->EndMask();
        } else {
            renderer_->Draw(q);
        }
    }
    renderer_->EndPass();
    EXPECT_EQ(renderer_->ProgramsLinked(), drawnFrom) << "the draws linked nothing";
    if (c.insidePass) {
        EXPECT_GT(drawnFrom, linked) << "the variants were made when prepared";
    }
    Image image;
    ASSERT_TRUE(renderer_->ReadDefaultTarget(image));
    EXPECT_TRUE(Near(At(image, 16, 60), kRed)) << "drawn before the preparing";
    EXPECT_TRUE(Near(At(image, 16, 52), kBlue)) << "the picture from before";
    if (c.clipped) {
        for (int half = 0; half < 2; ++half) {
            EXPECT_TRUE(Near(At(image, 32 * half + 8, 24), kGreen)) << half;
            EXPECT_TRUE(Near(At(image, 32 * half + 24, 24), kBlue)) << half;
        }
    } else {
        EXPECT_TRUE(Near(At(image, 16, 24), Expected(1, 1.0f, 0.0f)));
        EXPECT_TRUE(Near(At(image, 48, 24), Expected(2, 1.0f, 0.0f)));
    }
}

INSTANTIATE_TEST_SUITE_P(
    RenderTest, PreparedMaterials,
    ::testing::Values(PrepareCase{"Constants", false, false}, PrepareCase{"ConstantsInsideAPass", false, true},
                      PrepareCase{"MaskShapes", true, false}, PrepareCase{"MaskShapesInsideAPass", true, true}),
    [](const ::testing::TestParamInfo<PrepareCase>& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace kn::test
