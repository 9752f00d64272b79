#pragma once
// A headless context shared by a test suite and a fresh renderer per test. Tests skip only
// when this machine has no EGL display at all.
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <memory>
#include <string>

#include "engine/render/HeadlessGpuContext.h"
#include "engine/render/Renderer.h"

namespace kn::test {

class RenderTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        std::string why;
        if (!HeadlessGpuContext::DisplayAvailable(&why)) {
            skipReason_ = "no EGL display on this machine: " + why;
            return;
        }
        context_ = HeadlessGpuContext::Create({64, 64});
    }
    static void TearDownTestSuite() { context_.reset(); }

    void SetUp() override {
        if (!skipReason_.empty()) GTEST_SKIP() << skipReason_;
        ASSERT_NE(context_, nullptr) << "an EGL display exists but no OpenGL ES 3 context could be made";
        ASSERT_TRUE(context_->MakeCurrent());
        ASSERT_TRUE(context_->Resize(64, 64));
        renderer_ = std::make_unique<Renderer>(*context_);
        ASSERT_TRUE(renderer_->Valid());
    }
    void TearDown() override { renderer_.reset(); }

    // Pixel at x from the left and y from the BOTTOM (the drawing space), of a top-row-first image.
    static std::array<uint8_t, 4> At(const Image& image, int x, int yUp) {
        return image.Pixel(x, image.height - 1 - yUp);
    }

    static inline std::unique_ptr<HeadlessGpuContext> context_;
    static inline std::string skipReason_;
    std::unique_ptr<Renderer> renderer_;
};

// Colours compared with a tolerance of a couple of steps (filtering, blending rounding).
inline ::testing::AssertionResult Near(std::array<uint8_t, 4> actual, std::array<int, 4> expected, int tol = 2) {
    for (size_t i = 0; i < 4; ++i) {
        if (std::abs(static_cast<int>(actual[i]) - expected[i]) > tol) {
            return ::testing::AssertionFailure()
                   << "got (" << int(actual[0]) << "," << int(actual[1]) << "," << int(actual[2]) << ","
                   << int(actual[3]) << ") expected (" << expected[0] << "," << expected[1] << ","
                   << expected[2] << "," << expected[3] << ")";
        }
    }
    return ::testing::AssertionSuccess();
}

inline constexpr std::array<int, 4> kRed{255, 0, 0, 255};
inline constexpr std::array<int, 4> kGreen{0, 255, 0, 255};
inline constexpr std::array<int, 4> kBlue{0, 0, 255, 255};
inline constexpr std::array<int, 4> kWhite{255, 255, 255, 255};

inline Quad ColorQuad(float x, float y, float w, float h, Color color) {
    Quad q;
    q.position = {x, y};
    q.size = {w, h};
    q.color = color;
    return q;
}

}  // namespace kn::test
