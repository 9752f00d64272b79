/*
 * Plays constant signals through an audio-reactive image effect and reads back what it wrote to
 * two materials, one on the effect's own object and one on a separate theme image. The signal
 * becomes a measured level, the level a fraction between MinRMS and MaxRMS, and the fraction a
 * value for the parameter the current filter uses. Filters without an entry, a disabled effect and
 * an absent filter manager cover the cases where nothing may be written.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "engine/render/HeadlessGpuContext.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/UiRenderer.h"
#include "system/audio/FrameImageEffect.h"
#include "system/effects/FilterManager.h"
#include "tests/system/audio/AudioSceneFixture.h"

namespace kinora {
namespace {

class FrameImageEffectTest : public test::AudioSceneFixture {
protected:
    void SetUp() override {
        AudioSceneFixture::SetUp();
        std::string why;
        // Skipping returns from SetUp here and the test body does not run, but TearDown still
        // does, so it has to cope with the three pointers being empty.
        if (!kn::HeadlessGpuContext::DisplayAvailable(&why)) GTEST_SKIP() << "no EGL display: " << why;
        context_ = kn::HeadlessGpuContext::Create({.width = 16, .height = 16});
        ASSERT_TRUE(context_);
        renderer_ = std::make_unique<kn::Renderer>(*context_);
        ASSERT_TRUE(renderer_->Valid());
        ui_ = std::make_unique<kn::UiRenderer>(engine_, *renderer_);
        material_ = renderer_->MakeMaterial({});
        // A second material keeps the images apart: with a shared one, a write through either
        // image would satisfy both checks.
        animMaterial_ = renderer_->MakeMaterial({});

        kn::GameObject* frame = scene_->CreateObject("frame");
        frame->AddComponent<kn::UiImage>()->material = material_;
        effect_ = frame->AddComponent<FrameImageEffect>();
        kn::UiImage* anim = scene_->CreateObject("themeAnim")->AddComponent<kn::UiImage>();
        anim->material = animMaterial_;
        effect_->themeAnimImage = anim;
        effect_->isEnable = true;
        // A level of √0.025 (constant 0.5, sensitivity 0.1) halfway between the bounds: t = 0.5.
        effect_->MinRMS = 0.0f;
        // 0.1 · 0.5² = 0.025, whose root is about 0.158; twice that is about 0.316, and 0.158 /
        // 0.316 = 0.5.
        effect_->MaxRMS = 2.0f * std::sqrt(0.025f);
    }
    void TearDown() override {
        // Reverse of the building order: the UI renderer was built on the renderer, and the
        // renderer on the context.
        ui_.reset();
        renderer_.reset();
        context_.reset();
        AudioSceneFixture::TearDown();
    }
    // The filter manager's current filter, as a tap on a filter button leaves it.
    void UseFilter(FilterEffect filter) {
        // Made on first use, so a test that never calls this runs with no manager; later calls
        // change the filter on the same one.
        if (!manager_) manager_ = scene_->CreateObject("FilterManager")->AddComponent<FilterManager>();
        manager_->currentFilter = filter;
    }

    std::unique_ptr<kn::HeadlessGpuContext> context_;
    std::unique_ptr<kn::Renderer> renderer_;
    std::unique_ptr<kn::UiRenderer> ui_;
    kn::MaterialId material_;
    kn::MaterialId animMaterial_;
    FrameImageEffect* effect_ = nullptr;
    FilterManager* manager_ = nullptr;
};

TEST_F(FrameImageEffectTest, TheCurrentFiltersParameterFollowsTheLevelOnBothImages) {
    EXPECT_EQ(FrameImageEffect::instance.get(), effect_);
    struct Case {
        FilterEffect filter;
        std::string parameter;
        float value;  // half the filter's maximum
    };
    const Case cases[] = {
        {FilterEffect::offset, "_LerpUV_Fade_1", 0.1f},
        {FilterEffect::hsv, "_ColorHSV_Saturation_1", 1.0f},
        {FilterEffect::embos, "_EmbossFull_original_1", 0.75f},
        {FilterEffect::beatzoom, "FishEyeUV_Size_1", 0.25f},
        {FilterEffect::night, "_ColorFilters_Fade_1", 0.5f},
        {FilterEffect::vintage, "_ColorFilters_Fade_1", 0.25f},
    };
    PlayConstant(0.5f, 0.5f);
    // The signal plays on while only the filter changes. Night and vintage share a parameter, so
    // the last case also shows it being overwritten, from 0.5 to 0.25.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(FilterEffectName(c.filter)));
        UseFilter(c.filter);
        Warm();
        EXPECT_NEAR(effect_->CurrentSpeed, c.value, 1e-4);
        EXPECT_NEAR(renderer_->GetFloat(material_, c.parameter, -1), c.value, 1e-4);
        EXPECT_NEAR(renderer_->GetFloat(animMaterial_, c.parameter, -1), c.value, 1e-4);
    }
}

TEST_F(FrameImageEffectTest, AFilterWithoutAnEntryIsLeftAlone) {
    UseFilter(FilterEffect::negative);
    PlayConstant(0.5f, 0.5f);
    Warm();
    EXPECT_NEAR(effect_->CurrentRMS, std::sqrt(0.025f), 1e-5);  // still measured
    EXPECT_EQ(effect_->CurrentSpeed, 0.0f);
    for (const char* name : {"_LerpUV_Fade_1", "_ColorHSV_Saturation_1", "_ColorFilters_Fade_1"}) {
        EXPECT_FALSE(renderer_->HasFloat(material_, name)) << name;
    }
}

TEST_F(FrameImageEffectTest, SwitchingToAFilterWithoutAnEntryStopsTheWrites) {
    UseFilter(FilterEffect::offset);
    PlayConstant(0.5f, 0.5f);
    Warm();
    EXPECT_NEAR(renderer_->GetFloat(material_, "_LerpUV_Fade_1", -1), 0.1f, 1e-4);
    UseFilter(FilterEffect::negative);
    // Amplitude 1 gives √0.1, about 0.316, which equals MaxRMS, so a write would raise the value
    // from 0.1 to 0.2.
    PlayConstant(1.0f, 1.0f);  // louder: a write would now give the maximum
    Warm();
    EXPECT_NEAR(renderer_->GetFloat(material_, "_LerpUV_Fade_1", -1), 0.1f, 1e-4);
    EXPECT_NEAR(renderer_->GetFloat(animMaterial_, "_LerpUV_Fade_1", -1), 0.1f, 1e-4);
    EXPECT_NEAR(effect_->CurrentSpeed, 0.1f, 1e-4);  // the last value written
}

TEST_F(FrameImageEffectTest, DisabledDoesNothingAtAll) {
    effect_->isEnable = false;
    UseFilter(FilterEffect::offset);
    PlayConstant(0.5f, 0.5f);
    Warm();
    // Unlike a filter without an entry, switching the effect off stops the measuring too.
    EXPECT_EQ(effect_->CurrentRMS, 0.0f);
    EXPECT_FALSE(renderer_->HasFloat(material_, "_LerpUV_Fade_1"));
}

TEST_F(FrameImageEffectTest, NoFilterManagerYetCountsAsNone) {
    // A loud signal rules out silence as the reason for the zero speed.
    PlayConstant(1.0f, 1.0f);
    Warm();
    EXPECT_EQ(effect_->CurrentSpeed, 0.0f);
}

}  // namespace
}  // namespace kinora
