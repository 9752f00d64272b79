// A mostly transparent picture drawn scaled and blended (a frame's corner ornaments, a big
// soft sprite) is drawn only inside rectangles around its ink: the pixels must be exactly
// those of the whole quad, over a target that holds something, however the quad is placed,
// scaled, flipped, cut or clamped. The reference draws through an undeclared copy of the
// default program (no assumption about its alpha, so the whole quad is drawn).
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "tests/engine/render/RenderTestFixture.h"

namespace kn::test {
namespace {

constexpr const char* kTextureTimesTint = R"(#version 300 es
precision highp float;
uniform highp sampler2D kn_MainTex;
in vec2 v_uv;
in vec4 v_color;
out vec4 color;
void main() { color = texture(kn_MainTex, v_uv) * v_color; }
)";

// Its own alpha (a coverage), still transparent where the texel is.
constexpr const char* kTextureTimesCoverage = R"(#version 300 es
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

constexpr int kTarget = 256;

// size × size, transparent but for: a soft blob in the top-left quarter, a solid bar along
// the bottom edge (clamped texels), single texels of low alpha on cell corners (the
// neighbours that linear filtering reaches), and a diagonal line of texels.
std::vector<uint8_t> Sprite(int size) {
    std::vector<uint8_t> p(static_cast<size_t>(size) * static_cast<size_t>(size) * 4, 0);
    auto set = [&](int x, int y, int a) {
        uint8_t* t = &p[(static_cast<size_t>(y) * static_cast<size_t>(size) + static_cast<size_t>(x)) * 4];
        t[0] = static_cast<uint8_t>(x * 255 / size), t[1] = static_cast<uint8_t>(y * 255 / size), t[2] = 180;
        t[3] = static_cast<uint8_t>(std::clamp(a, 0, 255));
    };
    const float r = static_cast<float>(size) * 0.18f, cx = static_cast<float>(size) * 0.25f;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const float d = std::hypot(static_cast<float>(x) + 0.5f - cx, static_cast<float>(y) + 0.5f - cx);
            if (d < r) set(x, y, static_cast<int>(255.0f * (1.0f - d / r)) + 1);
        }
    for (int x = size / 2; x < size; ++x) set(x, size - 1, 255), set(x, size - 2, 200);
    const int cell = std::max(4, size / 16);
    for (int k = 3; k < 12; k += 4) set(k * cell, cell * 10, 1), set(k * cell - 1, cell * 13 - 1, 3);
    for (int k = 0; k < size / 4; ++k) set(size / 2 + k, size / 4 + k, 90);
    return p;
}

struct ScissorCase {
    const char* name;
    int size;  // of the picture
    float x, y, w, h;
    UvRect uv;
    float rotation;
    float alpha;  // of the tint
    bool renderTarget = false;
    bool ownAlpha = false;  // kTextureTimesCoverage, declared read at v_uv (else the default program)
    bool drawsAnything = true;
};

class InkScissors : public RenderTest, public ::testing::WithParamInterface<ScissorCase> {};

TEST_P(InkScissors, DrawTheSamePixelsAsTheWholeQuad) {
    const ScissorCase& c = GetParam();
    ASSERT_TRUE(context_->Resize(kTarget, kTarget));
    const std::vector<uint8_t> sprite = Sprite(c.size);
    TextureId picture = renderer_->MakeTexture({.width = c.size, .height = c.size, .pixels = sprite.data()});
    std::vector<uint8_t> ground(kTarget * kTarget * 4);
    for (size_t i = 0; i < ground.size(); ++i) ground[i] = i % 4 == 3 ? 255 : static_cast<uint8_t>((i * 37) % 251);
    TextureId under = renderer_->MakeTexture({.width = kTarget, .height = kTarget, .pixels = ground.data()});
    RenderTargetId target = c.renderTarget ? renderer_->MakeRenderTarget({.width = kTarget, .height = kTarget})
                                           : RenderTargetId{};
    const ShaderId undeclared = renderer_->MakeShader({.fragmentSource = c.ownAlpha ? kTextureTimesCoverage : kTextureTimesTint});
    const ShaderId declared = renderer_->MakeShader({.fragmentSource = kTextureTimesCoverage, .readsAtUv = true});
    auto draw = [&](bool whole, bool& drawn) {
        Quad back = ColorQuad(0, 0, kTarget, kTarget, Color::White());
        back.texture = under;
        Quad q = ColorQuad(c.x, c.y, c.w, c.h, {1, 1, 1, c.alpha});
        q.texture = picture;
        if (whole) q.material = renderer_->MakeMaterial({.shader = undeclared});
        else if (c.ownAlpha) q.material = renderer_->MakeMaterial({.shader = declared});
        q.uv = c.uv;
        q.rotation = c.rotation;
        renderer_->BeginPass({.target = target});
        renderer_->Draw(back);
        drawn = renderer_->Draw(q);
        Quad after = ColorQuad(40, 40, 30, 30, {0.2f, 0.9f, 0.4f, 0.5f});  // drawn unclipped after it
        renderer_->Draw(after);
        renderer_->EndPass();
        Image image;
        EXPECT_TRUE(c.renderTarget ? renderer_->ReadPixels(target, image) : renderer_->ReadDefaultTarget(image));
        return image;
    };
    bool wholeDrawn = false, inkDrawn = false;
    const Image whole = draw(true, wholeDrawn), inked = draw(false, inkDrawn);
    EXPECT_TRUE(wholeDrawn);
    EXPECT_EQ(inkDrawn, c.drawsAnything);
    ASSERT_EQ(whole.pixels.size(), inked.pixels.size());
    int differ = 0;
    for (size_t i = 0; i < whole.pixels.size(); ++i) differ += whole.pixels[i] != inked.pixels[i];
    EXPECT_EQ(differ, 0);
    // The ink did land (not a test of two empty draws), and the square drawn after it too.
    int changed = 0;
    for (size_t i = 0; i < whole.pixels.size(); ++i) changed += whole.pixels[i] != ground[i];
    EXPECT_GT(changed, c.drawsAnything ? 30 * 30 * 3 : 0);
    const auto square = At(inked, 55, 55);
    const auto groundAt = &ground[(static_cast<size_t>(kTarget - 1 - 55) * kTarget + 55) * 4];
    EXPECT_NE(square[1], groundAt[1]);
    ASSERT_TRUE(context_->Resize(64, 64));
}

INSTANTIATE_TEST_SUITE_P(
    RenderTest, InkScissors,
    ::testing::Values(ScissorCase{"ScaledUp", 64, 10, 12, 230, 220, {}, 0, 1},
                      ScissorCase{"OnARenderTarget", 64, 10, 12, 230, 220, {}, 0, 1, true},
                      ScissorCase{"SeeThroughTint", 64, 10, 12, 230, 220, {}, 0, 0.5f},
                      ScissorCase{"BetweenPixels", 64, 7.3f, 19.6f, 201.7f, 213.2f, {}, 0, 1},
                      ScissorCase{"FlippedAcross", 64, 10, 12, 230, 220, {1, 0, -1, 1}, 0, 1},
                      ScissorCase{"FlippedUpsideDown", 64, 10, 12, 230, 220, {0, 1, 1, -1}, 0, 1, true},
                      ScissorCase{"PartOfThePicture", 64, 0, 0, 256, 256, {0.4f, 0.1f, 0.6f, 0.9f}, 0, 1},
                      ScissorCase{"PastThePicturesEdges", 64, 0, 0, 256, 256, {-0.3f, -0.2f, 1.6f, 1.5f}, 0, 1},
                      ScissorCase{"PartlyOffTheTarget", 64, -90, 60, 300, 280, {}, 0, 1},
                      ScissorCase{"Shrunk", 512, 3, 5, 250, 240, {}, 0, 1},
                      ScissorCase{"Turned", 64, 128, 128, 200, 200, {}, 90, 1},
                      ScissorCase{"OwnAlpha", 64, 10, 12, 230, 220, {}, 0, 1, false, true},
                      ScissorCase{"OwnAlphaFlippedOnARenderTarget", 64, 5, 9, 240, 200, {1, 1, -1, -1}, 0, 0.7f, true, true},
                      ScissorCase{"OnlyTransparentTexels", 64, 0, 0, 256, 256, {0.8125f, 0, 0.1875f, 0.1875f}, 0, 1, false, false,
                                  false}),
    [](const ::testing::TestParamInfo<ScissorCase>& c) { return std::string(c.param.name); });

}  // namespace
}  // namespace kn::test
