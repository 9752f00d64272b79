// A program that may be drawn at a lower resolution (ShaderDesc::reduceBy) is drawn into a
// smaller target and magnified over its quad. Over a smooth picture that must look like the
// quad drawn whole (within a few levels), on either kind of target, however the quad is placed,
// turned or flipped, tinted and blended; outside the quad nothing may change; at a factor of 1 it
// is the quad drawn as usual, byte for byte.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/render/ShaderCache.h"
#include "tests/engine/render/RenderTestFixture.h"

namespace kn::test {
namespace {

// The picture times the tint, its alpha times `fade` (as a transition's Finish makes it).
constexpr const char* kFaded = R"(#version 300 es
precision highp float;
uniform sampler2D kn_MainTex;
uniform float fade;
uniform float reduce;
in vec2 v_uv;
in vec4 v_color;
out vec4 color;
void main() {
    vec4 c = texture(kn_MainTex, v_uv) * v_color;
    c.a *= fade;
    color = c;
}
)";

constexpr int kTarget = 256;

// Smooth: a gradient each way and a slow wave, opaque.
std::vector<uint8_t> Smooth(int size) {
    std::vector<uint8_t> p(static_cast<size_t>(size) * static_cast<size_t>(size) * 4);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            uint8_t* t = &p[(static_cast<size_t>(y) * static_cast<size_t>(size) + static_cast<size_t>(x)) * 4];
            t[0] = static_cast<uint8_t>(20 + x * 200 / size);
            t[1] = static_cast<uint8_t>(230 - y * 200 / size);
            t[2] = static_cast<uint8_t>(128 + 60 * std::sin(static_cast<float>(x + y) * 0.02f));
            t[3] = 255;
        }
    return p;
}

struct ReducedCase {
    const char* name;
    float x, y, w, h;
    float rotation;
    UvRect uv;
    float factor;  // the `reduce` float (span 1)
    float alpha;   // of the tint
    float fade;
    bool renderTarget = false;
    bool masked = false;  // inside an upright rectangle mask (by scissor)
    bool stencilled = false;  // inside a turned one (by stencil)
};

class ReducedResolution : public RenderTest, public ::testing::WithParamInterface<ReducedCase> {};

TEST_P(ReducedResolution, LooksLikeTheQuadDrawnWholeAndChangesNothingElse) {
    const ReducedCase& c = GetParam();
    ASSERT_TRUE(context_->Resize(kTarget, kTarget));
    const std::vector<uint8_t> smooth = Smooth(kTarget);
    const TextureId picture = renderer_->MakeTexture({.width = kTarget, .height = kTarget, .pixels = smooth.data()});
    std::vector<uint8_t> ground(kTarget * kTarget * 4);
    for (size_t i = 0; i < ground.size(); ++i) ground[i] = i % 4 == 3 ? 255 : static_cast<uint8_t>((i * 37) % 251);
    const TextureId under = renderer_->MakeTexture({.width = kTarget, .height = kTarget, .pixels = ground.data()});
    const RenderTargetId target =
        c.renderTarget ? renderer_->MakeRenderTarget({.width = kTarget, .height = kTarget}) : RenderTargetId{};
    const ShaderId whole = renderer_->MakeShader({.fragmentSource = kFaded});
    const ShaderId reduced = renderer_->MakeShader({.fragmentSource = kFaded, .reduceBy = "reduce", .reduceSpan = 1.0f});
    int draws = 0;
    auto draw = [&](ShaderId shader) {
        const MaterialId material = renderer_->MakeMaterial({.shader = shader});
        renderer_->SetFloat(material, "fade", c.fade);
        renderer_->SetFloat(material, "reduce", c.factor);
        Quad back = ColorQuad(0, 0, kTarget, kTarget, Color::White());
        back.texture = under;
        Quad q = ColorQuad(c.x, c.y, c.w, c.h, {0.9f, 1.0f, 0.8f, c.alpha});
        q.texture = picture;
        q.material = material;
        q.uv = c.uv;
        q.rotation = c.rotation;
        q.pivot = {0.5f, 0.5f};
        const int before = renderer_->DrawCalls();
        renderer_->BeginPass({.target = target});
        renderer_->Draw(back);
        if (c.masked || c.stencilled) {
            renderer_->BeginMask();
            Quad shape = ColorQuad(30, 50, 170, 120, Color::White());
            if (c.stencilled) shape.rotation = 25.0f;
            renderer_->Draw(shape);
            renderer_->BeginMaskedContent();
        }
        renderer_->Draw(q);
        if (c.masked || c.stencilled) renderer_->EndMask();
        renderer_->EndPass();
        draws = renderer_->DrawCalls() - before;
        Image image;
        EXPECT_TRUE(c.renderTarget ? renderer_->ReadPixels(target, image) : renderer_->ReadDefaultTarget(image));
        return image;
    };
    const Image reference = draw(whole);
    const int wholeDraws = draws;
    draw(reduced);  // the first one also makes the picture's halves
    const Image image = draw(reduced);
    ASSERT_EQ(reference.pixels.size(), image.pixels.size());
    const bool reducing = c.factor >= 2.0f;
    // Drawn into the smaller target, then magnified: one draw more than the quad alone.
    EXPECT_EQ(draws, wholeDraws + (reducing ? 1 : 0));
    int worst = 0, differ = 0;
    double sum = 0.0;
    size_t worstAt = 0;
    for (size_t i = 0; i < image.pixels.size(); ++i) {
        const int d = std::abs(static_cast<int>(image.pixels[i]) - static_cast<int>(reference.pixels[i]));
        differ += d != 0;
        sum += d;
        if (d > worst) worst = d, worstAt = i;
    }
    if (!reducing) {
        EXPECT_EQ(differ, 0);
    } else {
        // Inside, a level or two of rounding; within a few pixels of the picture's edges the
        // smaller levels' boxes reach past what the whole quad's texel there shows (a few more).
        EXPECT_LE(worst, 8) << "at pixel " << (worstAt / 4) % kTarget << "," << (worstAt / 4) / kTarget;
        EXPECT_LT(sum / static_cast<double>(image.pixels.size()), 1.0);
    }
    // Where the reference left the ground as it was (outside the quad, the mask), so did the
    // reduced draw: edges stay where the quad's are.
    int outside = 0, changedOutside = 0;
    for (size_t i = 0; i + 3 < image.pixels.size(); i += 4) {
        bool ground0 = true;
        for (size_t k = 0; k < 3; ++k) ground0 = ground0 && reference.pixels[i + k] == ground[i + k];
        if (!ground0) continue;
        ++outside;
        for (size_t k = 0; k < 3; ++k) changedOutside += image.pixels[i + k] != ground[i + k];
    }
    EXPECT_GT(outside, c.w * c.h >= kTarget * kTarget ? -1 : 1000);
    EXPECT_EQ(changedOutside, 0);
    // The quad did land.
    int changed = 0;
    for (size_t i = 0; i < image.pixels.size(); ++i) changed += image.pixels[i] != ground[i];
    EXPECT_GT(changed, 3 * 60 * 60);
    ASSERT_TRUE(context_->Resize(64, 64));
}

INSTANTIATE_TEST_SUITE_P(
    RenderTest, ReducedResolution,
    ::testing::Values(ReducedCase{"ByTwoOverTheTarget", 128, 128, 256, 256, 0, {}, 2, 1, 1},
                      ReducedCase{"ByFourOverTheTarget", 128, 128, 256, 256, 0, {}, 4, 1, 1},
                      ReducedCase{"ByThreeFadedOnARenderTarget", 128, 128, 256, 256, 0, {}, 3.5f, 1, 0.6f, true},
                      ReducedCase{"ByFourInsideTheTarget", 120, 140, 150, 170, 0, {}, 4, 1, 1},
                      ReducedCase{"ByFourInsideARenderTargetSeeThrough", 120, 140, 150, 170, 0, {}, 4, 0.5f, 1, true},
                      ReducedCase{"ByTwoTurned", 128, 128, 180, 140, 30, {}, 2, 1, 1},
                      ReducedCase{"ByFourFlippedPartOfThePicture", 128, 128, 256, 256, 0, {0.9f, 0.8f, -0.7f, -0.6f}, 4, 1, 1},
                      ReducedCase{"ByFourMasked", 128, 128, 256, 256, 0, {}, 4, 1, 1, false, true},
                      ReducedCase{"ByFourMaskedOnARenderTarget", 128, 128, 256, 256, 0, {}, 4, 0.8f, 0.7f, true, true},
                      ReducedCase{"ByTwoInATurnedMask", 128, 128, 256, 256, 0, {}, 2, 1, 1, false, false, true},
                      ReducedCase{"ByFourInATurnedMaskOnARenderTarget", 128, 128, 256, 256, 0, {}, 4, 0.9f, 1, true, false, true},
                      ReducedCase{"FactorOneIsTheQuadItself", 128, 128, 200, 210, 10, {}, 1.9f, 0.7f, 0.8f},
                      ReducedCase{"NoFactorIsTheQuadItself", 128, 128, 256, 256, 0, {}, 0, 1, 1, true}),
    [](const ::testing::TestParamInfo<ReducedCase>& c) { return std::string(c.param.name); });

// The smaller target reads the picture's smaller levels: they follow the picture when it is
// replaced, rather than show what it held when they were made.
TEST_F(RenderTest, AReducedQuadShowsItsPictureAfterTheUpdate) {
    ASSERT_TRUE(context_->Resize(128, 128));
    std::vector<uint8_t> pixels(128 * 128 * 4, 255);
    for (size_t i = 0; i < pixels.size(); i += 4) pixels[i + 1] = pixels[i + 2] = 0;  // red
    const TextureId picture = renderer_->MakeTexture({.width = 128, .height = 128, .pixels = pixels.data()});
    const ShaderId shader = renderer_->MakeShader({.fragmentSource = kFaded, .reduceBy = "reduce", .reduceSpan = 2.0f});
    const MaterialId material = renderer_->MakeMaterial({.shader = shader});
    renderer_->SetFloat(material, "fade", 1.0f);
    renderer_->SetFloat(material, "reduce", 8.0f);  // 4
    auto draw = [&] {
        Quad q = ColorQuad(0, 0, 128, 128, Color::White());
        q.texture = picture;
        q.material = material;
        renderer_->BeginPass({.clearColor = Color::Black()});
        renderer_->Draw(q);
        renderer_->EndPass();
        Image image;
        EXPECT_TRUE(renderer_->ReadDefaultTarget(image));
        return image;
    };
    EXPECT_TRUE(Near(At(draw(), 64, 64), kRed));
    for (size_t i = 0; i < pixels.size(); i += 4) pixels[i] = 0, pixels[i + 2] = 255;  // blue
    ASSERT_TRUE(renderer_->UpdateTexture(picture, 128, 128, pixels.data()));
    const Image after = draw();
    EXPECT_TRUE(Near(At(after, 64, 64), kBlue));
    EXPECT_TRUE(Near(At(after, 2, 125), kBlue));
    ASSERT_TRUE(context_->Resize(64, 64));
}

// The small pass's built-ins are those of the picture it reads, whatever was drawn before it in
// the pass: a program that shows its picture's kn_TexelAspect shows that of a square picture
// (1) after a quad of a wide one (1/4).
TEST_F(RenderTest, AReducedQuadSeesItsOwnPicturesAspect) {
    constexpr const char* kAspect = R"(#version 300 es
precision highp float;
uniform sampler2D kn_MainTex;
uniform float kn_TexelAspect;
uniform float reduce;
in vec2 v_uv;
in vec4 v_color;
out vec4 color;
void main() {
    color = vec4(vec3(kn_TexelAspect * 0.5), 1.0) * v_color + texture(kn_MainTex, v_uv) * 0.0;
}
)";
    ASSERT_TRUE(context_->Resize(128, 128));
    const std::vector<uint8_t> square(128 * 128 * 4, 255), wide(64 * 16 * 4, 255);
    const TextureId picture = renderer_->MakeTexture({.width = 128, .height = 128, .pixels = square.data()});
    const TextureId before = renderer_->MakeTexture({.width = 64, .height = 16, .pixels = wide.data()});
    const ShaderId shader = renderer_->MakeShader({.fragmentSource = kAspect, .reduceBy = "reduce", .reduceSpan = 1.0f});
    const MaterialId material = renderer_->MakeMaterial({.shader = shader});
    renderer_->SetFloat(material, "reduce", 2.0f);
    renderer_->BeginPass({.clearColor = Color::Black()});
    Quad first = ColorQuad(0, 0, 64, 16, Color::White());
    first.texture = before;
    renderer_->Draw(first);
    Quad q = ColorQuad(0, 32, 128, 96, Color::White());
    q.texture = picture;
    q.material = material;
    renderer_->Draw(q);
    renderer_->EndPass();
    Image image;
    ASSERT_TRUE(renderer_->ReadDefaultTarget(image));
    EXPECT_NEAR(At(image, 64, 80)[0], 128, 2);
    ASSERT_TRUE(context_->Resize(64, 64));
}

// Only the last few pictures drawn reduced keep their halves: one drawn again after four others
// makes them again (two draws more), the last one drawn does not; both still look right.
TEST_F(RenderTest, OnlyTheLastPicturesDrawnReducedKeepTheirHalves) {
    ASSERT_TRUE(context_->Resize(64, 64));
    const ShaderId shader = renderer_->MakeShader({.fragmentSource = kFaded, .reduceBy = "reduce", .reduceSpan = 1.0f});
    const MaterialId material = renderer_->MakeMaterial({.shader = shader});
    renderer_->SetFloat(material, "fade", 1.0f);
    renderer_->SetFloat(material, "reduce", 2.0f);
    std::vector<TextureId> pictures;
    for (int i = 0; i < 5; ++i) {
        std::vector<uint8_t> pixels(64 * 64 * 4, static_cast<uint8_t>(40 + 50 * i));
        for (size_t k = 3; k < pixels.size(); k += 4) pixels[k] = 255;
        pictures.push_back(renderer_->MakeTexture({.width = 64, .height = 64, .pixels = pixels.data()}));
    }
    auto draw = [&](TextureId picture, int& draws) {
        Quad q = ColorQuad(0, 0, 64, 64, Color::White());
        q.texture = picture;
        q.material = material;
        const int before = renderer_->DrawCalls();
        renderer_->BeginPass({.clearColor = Color::Black()});
        renderer_->Draw(q);
        renderer_->EndPass();
        draws = renderer_->DrawCalls() - before;
        Image image;
        EXPECT_TRUE(renderer_->ReadDefaultTarget(image));
        return At(image, 32, 32);
    };
    int draws = 0;
    for (const TextureId picture : pictures) {
        draw(picture, draws);
        EXPECT_EQ(draws, 4);  // its halves, then the small picture and its magnified copy
    }
    EXPECT_TRUE(Near(draw(pictures[4], draws), {240, 240, 240, 255}));
    EXPECT_EQ(draws, 2);
    EXPECT_TRUE(Near(draw(pictures[0], draws), {40, 40, 40, 255}));
    EXPECT_EQ(draws, 4);
}

// `#pragma kn_reduce NAME SPAN` in a program file: reduced once NAME / SPAN reaches 2, alone
// and composed with a colour stage; a declaration without a span above 0 never reduces.
TEST_F(RenderTest, TheReduceDeclarationOfAProgramFile) {
    ASSERT_TRUE(context_->Resize(128, 128));
    const std::string folder = ::testing::TempDir() + "reduce_decl/";
    std::filesystem::create_directories(folder);
    auto write = [&](const std::string& name, const std::string& text) {
        std::ofstream(folder + name) << text;
        return folder + name;
    };
    const std::string body = R"(
uniform float radius;
#ifndef KN_FILTER_STAGE
uniform sampler2D kn_MainTex;
in vec2 v_uv;
in vec4 v_color;
out vec4 kn_FragColor;
#endif
#ifdef KN_FILTER_STAGE
vec4 Source(vec2 uv) { return Filter(uv); }
#else
vec4 Source(vec2 uv) { return texture(kn_MainTex, uv); }
#endif
void main() { kn_FragColor = Source(v_uv) * v_color; }
)";
    const std::string declared = write("declared.frag", "#version 300 es\nprecision highp float;\n#pragma kn_filtered_source\n#pragma kn_reduce radius 6\n" + body);
    const std::string spanless = write("spanless.frag", "#version 300 es\nprecision highp float;\n#pragma kn_reduce radius 0\n" + body);
    const std::string stage = write("stage.frag", R"(#version 300 es
precision highp float;
#pragma kn_filter_stage
uniform sampler2D kn_MainTex;
in vec2 v_uv;
in vec4 v_color;
out vec4 kn_FragColor;
vec4 Filter(vec2 uv) { return texture(kn_MainTex, uv).bgra; }
)");
    std::vector<uint8_t> pixels(64 * 64 * 4, 200);
    const TextureId picture = renderer_->MakeTexture({.width = 64, .height = 64, .pixels = pixels.data()});
    ShaderCache cache(*renderer_);
    auto drawsAt = [&](MaterialId material, float radius) {
        renderer_->SetFloat(material, "radius", radius);
        Quad q = ColorQuad(0, 0, 128, 128, Color::White());
        q.texture = picture;
        q.material = material;
        const int before = renderer_->DrawCalls();
        renderer_->BeginPass({.clearColor = Color::Black()});
        renderer_->Draw(q);
        renderer_->EndPass();
        return renderer_->DrawCalls() - before;
    };
    const MaterialId alone = cache.MakeMaterial(declared);
    const MaterialId composed = cache.MakeComposedMaterial(declared, stage);
    const MaterialId never = cache.MakeMaterial(spanless);
    ASSERT_TRUE(alone && composed && never);
    EXPECT_EQ(drawsAt(alone, 11.0f), 1);
    EXPECT_GE(drawsAt(alone, 12.0f), 2);  // and the picture's halves, the first time
    EXPECT_EQ(drawsAt(alone, 36.0f), 2);
    EXPECT_EQ(drawsAt(composed, 11.0f), 1);
    EXPECT_EQ(drawsAt(composed, 24.0f), 2);
    EXPECT_EQ(drawsAt(never, 36.0f), 1);
    ASSERT_TRUE(context_->Resize(64, 64));
}

}  // namespace
}  // namespace kn::test
