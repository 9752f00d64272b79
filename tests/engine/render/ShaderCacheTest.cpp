#include <filesystem>
#include <fstream>

#include "engine/log/Log.h"
#include "engine/render/ShaderCache.h"
#include "tests/engine/render/RenderTestFixture.h"

namespace kn::test {
namespace {

namespace fs = std::filesystem;

constexpr const char* kPrelude = R"(#version 300 es
precision highp float;
uniform sampler2D kn_MainTex;
uniform float kn_Time;
uniform vec4 kn_TexelSize;
in vec2 v_uv;
in vec4 v_color;
out vec4 kn_FragColor;
)";

class ShaderCacheTest : public RenderTest {
protected:
    void SetUp() override {
        RenderTest::SetUp();
        if (IsSkipped()) return;
        dir_ = fs::temp_directory_path() / ("kinora-shader-cache-" + std::to_string(::getpid()));
        fs::create_directories(dir_);
        Write("prelude.glsl", kPrelude);
    }
    void TearDown() override {
        fs::remove_all(dir_);
        RenderTest::TearDown();
    }
    std::string Write(const std::string& name, const std::string& text) {
        std::ofstream(dir_ / name) << text;
        return (dir_ / name).string();
    }
    // One 64 x 64 quad of a 2 x 1 texture (left red, right blue) through the material.
    Image DrawWith(MaterialId material) {
        const uint8_t pixels[] = {255, 0, 0, 255, 0, 0, 255, 255};
        TextureId texture = renderer_->MakeTexture({.width = 2, .height = 1, .pixels = pixels,
                                                    .filter = TextureFilter::Nearest});
        Quad q = ColorQuad(0, 0, 64, 64, Color::White());
        q.texture = texture;
        q.material = material;
        renderer_->BeginPass({.clearColor = Color::Black()});
        renderer_->Draw(q);
        renderer_->EndPass();
        Image image;
        EXPECT_TRUE(renderer_->ReadDefaultTarget(image));
        renderer_->DestroyTexture(texture);
        return image;
    }
    fs::path dir_;
};

TEST_F(ShaderCacheTest, AProgramIsCompiledOnceAndSharedByItsMaterials) {
    const std::string path = Write("green.frag", "#include \"prelude.glsl\"\n"
                                                 "uniform float amount;\n"
                                                 "void main() { kn_FragColor = vec4(0.0, amount, 0.0, 1.0); }\n");
    ShaderCache cache(*renderer_);
    ShaderId first = cache.Fragment(path);
    EXPECT_EQ(renderer_->State(first), ResourceState::Valid);
    EXPECT_EQ(cache.Fragment(path), first);
    MaterialId a = cache.MakeMaterial(path);
    MaterialId b = cache.MakeMaterial(path);
    EXPECT_EQ(cache.compileCount(), 1);
    EXPECT_FALSE(a == b);  // materials are separate, their program is not
    renderer_->SetFloat(a, "amount", 1.0f);
    renderer_->SetFloat(b, "amount", 0.5f);
    EXPECT_TRUE(Near(At(DrawWith(a), 10, 10), {0, 255, 0, 255}));
    EXPECT_TRUE(Near(At(DrawWith(b), 10, 10), {0, 128, 0, 255}));
}

TEST_F(ShaderCacheTest, ABrokenProgramIsNamedWithTheCompilersLineAndItsImagesDrawUnfiltered) {
    // The error sits on line 3 of the program file; the include must not shift that number.
    const std::string path = Write("broken.frag", "#include \"prelude.glsl\"\n"
                                                  "void main() {\n"
                                                  "    kn_FragColor = nonsense;\n"
                                                  "}\n");
    LogCapture log;
    ShaderCache cache(*renderer_);
    EXPECT_EQ(renderer_->State(cache.Fragment(path)), ResourceState::Failed);
    bool namedWithLine = false;
    for (const std::string& line : log.Texts(LogLevel::Error))
        if (line.find(path) != std::string::npos && line.find("fragment stage") != std::string::npos &&
            line.find("0:3(") != std::string::npos)
            namedWithLine = true;
    EXPECT_TRUE(namedWithLine) << "expected the compiler's message for line 3 with the program's path";
    EXPECT_TRUE(log.Contains(LogLevel::Error, "render: program '" + path + "' did not compile; its images draw unfiltered"));

    MaterialId material = cache.MakeMaterial(path);
    EXPECT_EQ(renderer_->State(material), ResourceState::Valid);
    renderer_->SetFloat(material, "anything", 1.0f);  // still harmless
    const Image image = DrawWith(material);
    EXPECT_TRUE(Near(At(image, 10, 10), kRed));  // the picture itself, not black
    EXPECT_TRUE(Near(At(image, 54, 10), kBlue));

    log.Clear();
    cache.Fragment(path);
    EXPECT_EQ(cache.compileCount(), 1);  // not retried, not logged again
    EXPECT_TRUE(log.Texts(LogLevel::Error).empty());
}

TEST_F(ShaderCacheTest, UnreadableFilesAndIncludesAreReportedAndDrawUnfiltered) {
    struct Case {
        const char* name;
        const char* text;  // null: the file does not exist
        const char* reason;
    };
    const Case cases[] = {
        {"missing.frag", nullptr, "cannot be read"},
        {"up.frag", "#include \"../prelude.glsl\"\nvoid main() {}\n", "line 1: include names a plain file"},
        {"lost.frag", "\n#include \"nothere.glsl\"\nvoid main() {}\n", "line 2: include 'nothere.glsl' cannot be read"},
        {"nested.frag", "#include \"twice.glsl\"\nvoid main() {}\n", "include 'twice.glsl' includes another file"},
    };
    Write("twice.glsl", "#include \"prelude.glsl\"\n");
    ShaderCache cache(*renderer_);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = c.text ? Write(c.name, c.text) : (dir_ / c.name).string();
        LogCapture log;
        EXPECT_NE(renderer_->State(cache.Fragment(path)), ResourceState::Valid);
        EXPECT_TRUE(log.ContainsPrefix(LogLevel::Error, "render: program '" + path + "' " + c.reason));
        EXPECT_TRUE(Near(At(DrawWith(cache.MakeMaterial(path)), 10, 10), kRed));
    }
    EXPECT_EQ(cache.compileCount(), 0);
}

TEST_F(ShaderCacheTest, ProgramsSeeTheClockAndTheirTexturesTexelSize) {
    const std::string path = Write("builtins.frag", "#include \"prelude.glsl\"\n"
                                                    "void main() {\n"
                                                    "    kn_FragColor = vec4(fract(kn_Time), kn_TexelSize.x,\n"
                                                    "                        kn_TexelSize.z / 4.0, 1.0);\n"
                                                    "}\n");
    ShaderCache cache(*renderer_);
    MaterialId material = cache.MakeMaterial(path);
    EXPECT_FLOAT_EQ(renderer_->GetTime(), 0.0f);
    renderer_->SetTime(12.25f);
    // 2 x 1 texture: 1/width = 0.5, width = 2.
    EXPECT_TRUE(Near(At(DrawWith(material), 10, 10), {64, 128, 128, 255}));
    renderer_->SetTime(3.75f);
    EXPECT_TRUE(Near(At(DrawWith(material), 10, 10), {191, 128, 128, 255}));
}

// A stage file defines Filter() and leaves its main out when composed; a program that takes a
// stage reads its picture through Source(). Composed, the picture goes through both in one
// program, each with its own floats; each pair is compiled once.
constexpr const char* kStage = R"(#include "prelude.glsl"
#pragma kn_filter_stage
uniform float strength;
vec4 Filter(vec2 uv) { vec4 c = texture(kn_MainTex, uv); return vec4(mix(c.rgb, 1.0 - c.rgb, strength), c.a); }
#ifndef KN_FILTER_STAGE
void main() { kn_FragColor = Filter(v_uv) * v_color; }
#endif
)";
constexpr const char* kTakesStage = R"(#version 300 es
#pragma kn_filtered_source
#pragma kn_pointwise
precision highp float;
#ifndef KN_FILTER_STAGE
uniform sampler2D kn_MainTex;
in vec2 v_uv;
in vec4 v_color;
out vec4 kn_FragColor;
vec4 Source(vec2 uv) { return texture(kn_MainTex, uv); }
#else
vec4 Source(vec2 uv) { return Filter(uv); }
#endif
uniform float keep;
void main() { vec4 c = Source(v_uv); kn_FragColor = vec4(c.rgb * keep, 1.0); }
)";

TEST_F(ShaderCacheTest, AProgramComposedWithAStageDrawsThroughBothInOnePass) {
    const std::string stage = Write("stage.frag", kStage);
    const std::string program = Write("takes.frag", kTakesStage);
    const std::string plain = Write("plain.frag", "#include \"prelude.glsl\"\n"
                                                  "void main() { kn_FragColor = texture(kn_MainTex, v_uv); }\n");
    ShaderCache cache(*renderer_);
    kn::LogCapture log;
    MaterialId filter = cache.MakeMaterial(stage);
    EXPECT_EQ(cache.ProgramOf(filter), stage);
    MaterialId composed = cache.MakeComposedMaterial(program, stage);
    ASSERT_TRUE(composed);
    EXPECT_EQ(cache.ProgramOf(composed), "");
    renderer_->SetFloat(composed, "strength", 1.0f);
    renderer_->SetFloat(composed, "keep", 0.5f);
    // Red and blue, inverted by the stage (cyan, yellow), halved by the program.
    const Image drawn = DrawWith(composed);
    EXPECT_TRUE(Near(At(drawn, 10, 10), {0, 128, 128, 255})) << At(drawn, 10, 10)[0];
    EXPECT_TRUE(Near(At(drawn, 50, 10), {128, 128, 0, 255}));
    renderer_->SetFloat(composed, "strength", 0.0f);
    EXPECT_TRUE(Near(At(DrawWith(composed), 10, 10), {128, 0, 0, 255}));
    // Once per pair; a second material of the pair shares the program.
    const int compiled = cache.compileCount();
    EXPECT_TRUE(cache.MakeComposedMaterial(program, stage));
    EXPECT_EQ(cache.compileCount(), compiled);
    // Files that do not declare their part: none, and the caller keeps the plain program.
    EXPECT_FALSE(cache.MakeComposedMaterial(plain, stage));
    EXPECT_FALSE(cache.MakeComposedMaterial(program, plain));
    EXPECT_FALSE(cache.MakeComposedMaterial(program, (dir_ / "missing.frag").string()));
    EXPECT_TRUE(log.Texts(kn::LogLevel::Warning).empty());
    ASSERT_EQ(log.Texts(kn::LogLevel::Error).size(), 1u);  // the missing file, once
    EXPECT_NE(log.Texts(kn::LogLevel::Error)[0].find("missing.frag"), std::string::npos);
}

// A composed program is point-sampled drawn texel for pixel only when it reads its picture at
// v_uv alone and so does its stage (declared so, or pointwise), or each part that reads beside
// v_uv allows point sampling (`kn_point_sampled`). The stage here reads a quarter
// texel aside, so the pixels show which sampling the composed program got: the texel itself
// when point-sampled, three quarters of it and a quarter of its neighbour otherwise.
TEST_F(ShaderCacheTest, AComposedProgramIsPointSampledOnlyWhenBothPartsReadAtUv) {
    struct Case {
        const char* program;  // the program's declaration
        const char* stage;    // the stage's
        bool pointSampled;
    };
    const Case cases[] = {
        {"#pragma kn_reads_at_uv", "#pragma kn_pointwise", true},
        {"#pragma kn_reads_at_uv", "#pragma kn_reads_at_uv", true},
        {"#pragma kn_reads_at_uv", "", false},
        {"", "#pragma kn_pointwise", false},
        {"", "#pragma kn_reads_at_uv", false},
        {"#pragma kn_pointwise", "#pragma kn_pointwise", true},  // pointwise says it reads at v_uv
        {"#pragma kn_pointwise", "", false},
        // Reading beside v_uv with point sampling allowed counts like reading at v_uv here.
        {"#pragma kn_reads_at_uv", "#pragma kn_point_sampled", true},
        {"#pragma kn_point_sampled", "#pragma kn_point_sampled", true},
        {"#pragma kn_point_sampled", "#pragma kn_pointwise", true},
        {"#pragma kn_point_sampled", "", false},
        {"", "#pragma kn_point_sampled", false},
        {"#pragma kn_reads_at_uv", "#pragma kn_keeps_opaque", false},  // says nothing of sampling
    };
    // 16 x 16, columns alternately red and black.
    std::vector<uint8_t> pixels(16 * 16 * 4);
    for (int i = 0; i < 16 * 16; ++i) {
        pixels[i * 4 + 0] = i % 2 == 0 ? 255 : 0;
        pixels[i * 4 + 3] = 255;
    }
    TextureId picture = renderer_->MakeTexture({.width = 16, .height = 16, .pixels = pixels.data()});
    ShaderCache cache(*renderer_);
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.program) + " / " + c.stage);
        const std::string stage = Write("aside" + std::to_string(n) + ".frag",
                                        std::string("#include \"prelude.glsl\"\n#pragma kn_filter_stage\n") + c.stage +
                                            "\nvec4 Filter(vec2 uv) { return texture(kn_MainTex, uv + vec2(0.25 * "
                                            "kn_TexelSize.x, 0.0)); }\n#ifndef KN_FILTER_STAGE\n"
                                            "void main() { kn_FragColor = Filter(v_uv) * v_color; }\n#endif\n");
        const std::string program = Write("takes" + std::to_string(n) + ".frag",
                                          std::string("#version 300 es\n#pragma kn_filtered_source\n") + c.program + R"(
precision highp float;
#ifndef KN_FILTER_STAGE
uniform sampler2D kn_MainTex;
in vec2 v_uv;
in vec4 v_color;
out vec4 kn_FragColor;
vec4 Source(vec2 uv) { return texture(kn_MainTex, uv); }
#else
vec4 Source(vec2 uv) { return Filter(uv); }
#endif
void main() { kn_FragColor = vec4(Source(v_uv).rgb, 1.0); }
)");
        ++n;
        MaterialId composed = cache.MakeComposedMaterial(program, stage);
        ASSERT_TRUE(composed);
        Quad q = ColorQuad(8, 8, 16, 16, Color::White());
        q.texture = picture;
        q.material = composed;
        renderer_->BeginPass({.clearColor = Color::Black()});
        renderer_->Draw(q);
        renderer_->EndPass();
        Image image;
        ASSERT_TRUE(renderer_->ReadDefaultTarget(image));
        // Texel column 4 (red) lands on pixel column 12.
        EXPECT_TRUE(Near(At(image, 12, 12), {c.pointSampled ? 255 : 191, 0, 0, 255}));
        EXPECT_TRUE(Near(At(image, 13, 12), {c.pointSampled ? 0 : 64, 0, 0, 255}));
    }
}

// The declarations of a single program file: `kn_point_sampled` has a program that reads beside
// v_uv point-sampled texel for pixel (and only then), `kn_keeps_opaque` has it drawn without
// blending over an opaque picture. The program reads a quarter texel aside and answers alpha
// one half, so the pixels show both choices: the texel itself or three quarters of it, and
// the red ground hidden or showing through.
TEST_F(ShaderCacheTest, ProgramFilesDeclareTheirSamplingAndOpacity) {
    struct Case {
        const char* declared;
        bool pointSampled, opaque;
    };
    const Case cases[] = {
        {"", false, false},
        {"#pragma kn_point_sampled", true, false},
        {"#pragma kn_keeps_opaque", false, true},
        {"#pragma kn_point_sampled\n#pragma kn_keeps_opaque", true, true},
        {"#pragma kn_reads_at_uv", true, false},
        {"#pragma kn_pointwise", true, true},
    };
    // 16 x 16, columns alternately white and black, opaque.
    std::vector<uint8_t> pixels(16 * 16 * 4);
    for (int i = 0; i < 16 * 16; ++i) {
        pixels[i * 4 + 0] = pixels[i * 4 + 1] = pixels[i * 4 + 2] = i % 2 == 0 ? 255 : 0;
        pixels[i * 4 + 3] = 255;
    }
    TextureId picture = renderer_->MakeTexture({.width = 16, .height = 16, .pixels = pixels.data()});
    ShaderCache cache(*renderer_);
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.declared);
        const std::string path = Write("declared" + std::to_string(n++) + ".frag",
                                       std::string("#include \"prelude.glsl\"\n") + c.declared +
                                           "\nvoid main() { vec4 t = texture(kn_MainTex, v_uv + vec2(0.25 * kn_TexelSize.x, "
                                           "0.0)); kn_FragColor = vec4(t.rgb, 0.5); }\n");
        MaterialId material = cache.MakeMaterial(path);
        ASSERT_EQ(renderer_->State(cache.Fragment(path)), ResourceState::Valid);
        for (const bool texelForPixel : {true, false}) {
            SCOPED_TRACE(texelForPixel ? "texel for pixel" : "twice the size");
            Quad q = ColorQuad(8, 8, texelForPixel ? 16 : 32, 16, Color::White());
            q.texture = picture;
            q.material = material;
            renderer_->BeginPass({.clearColor = {1, 0, 0, 1}});
            renderer_->Draw(q);
            renderer_->EndPass();
            Image image;
            ASSERT_TRUE(renderer_->ReadDefaultTarget(image));
            // Texel column 4 (white) lands on pixel column 12 (texel for pixel); twice the size,
            // pixel 17 samples halfway between columns 4 and 5, bilinear whatever the declaration.
            const int grey = texelForPixel ? (c.pointSampled ? 255 : 191) : 128;
            const auto p = At(image, texelForPixel ? 12 : 17, 12);
            // Only the colour: what alpha an unblended quad leaves in the target is its own.
            if (c.opaque) {
                EXPECT_TRUE(Near(p, {grey, grey, grey, p[3]}, 3)) << int{p[0]} << " " << int{p[1]};
            } else {
                const int over = (grey + 255 + 1) / 2, under = (grey + 1) / 2;  // half over red
                EXPECT_TRUE(Near(p, {over, under, under, p[3]}, 3)) << int{p[0]} << " " << int{p[1]};
            }
        }
    }
}

// Copying a material's floats onto another sets each one, keeping the other's own.
TEST_F(ShaderCacheTest, FloatsCopyFromOneMaterialToAnother) {
    MaterialId a = renderer_->MakeMaterial({}), b = renderer_->MakeMaterial({});
    renderer_->SetFloat(a, "x", 1.0f);
    renderer_->SetFloat(a, "y", 2.0f);
    renderer_->SetFloat(b, "y", 5.0f);
    renderer_->SetFloat(b, "z", 3.0f);
    renderer_->CopyFloats(a, b);
    EXPECT_EQ(renderer_->GetFloat(b, "x"), 1.0f);
    EXPECT_EQ(renderer_->GetFloat(b, "y"), 2.0f);
    EXPECT_EQ(renderer_->GetFloat(b, "z"), 3.0f);
    EXPECT_FALSE(renderer_->HasFloat(a, "z"));
    renderer_->CopyFloats(a, MaterialId{});  // nothing to copy to: no effect
    renderer_->CopyFloats(a, a);
    EXPECT_EQ(renderer_->GetFloat(a, "x"), 1.0f);
}

}  // namespace
}  // namespace kn::test
